#pragma once

// The tip chooser of the charge page: no tip, one of the business's preset percentages or another amount, and,
// when several professionals worked on the ticket, who gets it (one of them, or split among all). It keeps no
// state: the page passes the choice and recipient in and hears every change through the two callbacks.

#include "core/models/services_catalog.h"
#include "core/ticket/tips.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;
class AppText;

struct TipSectionValues {
    TipChoice choice{};
    std::vector<std::int64_t> presetsBp{};
    std::int64_t baseMinor = 0;
    QString currency = QStringLiteral("DOP");
    std::vector<Professional> staff{};
    std::optional<QString> recipientId{};
    bool enabled = true;

    bool operator==(const TipSectionValues &) const = default;
};

// "Ana RD$3.34 · Luis RD$3.33": each professional's share of an unassigned tip.
[[nodiscard]] QString tipSharesLine(std::int64_t tipMinor, const std::vector<Professional> &staff,
                                    const QString &currency);

class TipSection final : public QWidget {
    Q_OBJECT
public:
    explicit TipSection(ScreenContext context, QWidget *parent = nullptr);

    void setValues(const AppLocalizations &l10n, const TipSectionValues &values);

    std::function<void(TipChoice)> onChoice;
    std::function<void(std::optional<QString>)> onRecipient;

private:
    void rebuild_(const AppLocalizations &l10n);

    ScreenContext context_;
    TipSectionValues values_{};
    QString language_{};
    bool built_ = false;
};

}  // namespace ovra
