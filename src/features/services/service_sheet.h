#pragma once

// The service sheet: which type of the service, which add-ons and which professional, with the resulting price on
// its button. It gives the choice; the caller adds the line.

#include "core/models/services_catalog.h"
#include "core/ticket/ticket_controller.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <set>
#include <vector>

class QVBoxLayout;

namespace ovra {

class AppButton;
class AppLocalizations;

struct ServiceSheetRequest {
    QString currencyCode{};
    std::optional<Professional> professional{};  // shown as the one doing it
    PosService service{};
    std::vector<Professional> professionals{};
};

// Opens the sheet over `over`; none when it was dismissed. Only a professional tapped in the sheet comes back.
QCoro::Task<std::optional<ServiceChoice>> showServiceSheet(QWidget *over, ScreenContext context,
                                                           ServiceSheetRequest request);

class ServiceSheet final : public QWidget {
    Q_OBJECT
public:
    ServiceSheet(const AppLocalizations &l10n, QString currencyCode, PosService service,
                 std::vector<Professional> professionals, std::optional<Professional> shownProfessional,
                 AppButton *addButton, QWidget *parent = nullptr);

    // The type in force: the one tapped, else the first; none without types.
    [[nodiscard]] std::optional<ServiceVariant> variant() const;
    // The chosen add-ons, in the service's own order.
    [[nodiscard]] std::vector<ServiceExtra> chosenExtras() const;
    [[nodiscard]] std::int64_t priceMinor() const;
    [[nodiscard]] ServiceChoice choice() const;

    void pickVariant(const QString &id);
    void toggleExtra(const QString &id);
    void pickProfessional(const Professional &professional);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render_();
    [[nodiscard]] static QString extraKey(const ServiceExtra &extra, std::size_t index);

    const AppLocalizations &l10n_;
    QString currency_;
    PosService service_;
    std::vector<Professional> professionals_;
    std::optional<Professional> default_;
    QPointer<AppButton> add_;
    std::optional<QString> variantId_;
    std::set<QString> extras_;
    std::optional<Professional> picked_;
    QVBoxLayout *column_ = nullptr;
};

}  // namespace ovra
