#pragma once

// The credit panel of the charge page, shown in place of the method entry when the sale goes on the customer's
// account: who the customer is, what they may still owe and already owe, whether this sale fits, and what is
// missing when it does not. It only reports; opening an account or reloading it are the page's callbacks.
//
//   +-------------------------------------------------+
//   | (AM)  Ana Martínez                              |
//   |       809-555-0101                              |
//   | Available RD$3,000.00 · Owes RD$2,000.00        |
//   | [=========-------------------]                  |
//   | The rest goes on their account.                 |
//   | [!  Over the limit by RD$500.00 · needs ...  ]  |
//   +-------------------------------------------------+

#include "core/models/catalog.h"
#include "core/models/credit.h"
#include "core/state/cells/async_value.h"
#include "core/state/customers/credit.h"

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QBoxLayout;

namespace ovra {

class AppButton;
class AppIcon;
class AppLocalizations;
class AppText;
class Skeleton;

// The customer's credit account as the charge page loaded it.
struct CreditAccountState {
    std::optional<CreditAccountRow> row{};  // none: no account, or none loaded yet
    bool loading = false;
    std::exception_ptr error{};  // of the last fetch
    bool offline = false;        // that error is "OFFLINE"

    bool operator==(const CreditAccountState &) const = default;
};

// From the account cell of the customer: the fetched row, or, when the fetch failed, the row the customer record
// carries (cached on the device).
[[nodiscard]] CreditAccountState creditAccountStateOf(const AsyncValue<std::optional<CreditAccount>> &value,
                                                      const std::optional<CreditAccountRow> &cachedRow);

// What the panel is given.
struct CreditEntryData {
    std::optional<PosCustomer> customer{};
    CreditAccountState accountState{};
    CreditAssessment assessment{};
    QString currencyCode = QStringLiteral("DOP");
    bool partial = false;  // part of the sale is paid now, only the rest goes on the account

    bool operator==(const CreditEntryData &) const = default;
};

// ---- What the panel shows, decided without widgets ----

enum class CreditEntryBody { loading, willOpenOffline, noAccount, account, offlineNoAccount, error };
enum class CreditNoticeTone { warning, error };

struct CreditNotice {
    QString icon;
    CreditNoticeTone tone = CreditNoticeTone::warning;
    QString text;
    bool operator==(const CreditNotice &) const = default;
};

struct CreditEntryContent {
    QString name;
    std::optional<QString> phone{};
    CreditEntryBody body = CreditEntryBody::loading;
    QString noAccountTitle{};
    QString noAccountMessage{};
    QString availableLine{};  // account only
    std::optional<CreditAccountRow> barRow{};
    QString partialText{};  // account only, when part of the sale is paid now
    std::optional<CreditNotice> notice{};
    bool openButton = false;
    bool retryButton = false;

    bool operator==(const CreditEntryContent &) const = default;
};

[[nodiscard]] CreditEntryContent creditEntryContent(const CreditEntryData &data, const AppLocalizations &l10n);

// ---- Small credit views ----

// A circle in the sunken colour with the initials of a name ("?" for none).
class CreditInitials final : public QWidget {
    Q_OBJECT
public:
    explicit CreditInitials(double size, QWidget *parent = nullptr);
    void setName(const QString &name);
    [[nodiscard]] QString initials() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double size_;
    QString name_;
};

// How much of the limit is used: a track in the line colour and a fill in the usage tone's colour.
class CreditUsageBar final : public QWidget {
    Q_OBJECT
public:
    explicit CreditUsageBar(double height, QWidget *parent = nullptr);
    void setRow(const CreditAccountRow &row);
    // Balance over limit (1 with a balance and no limit, else 0), not clamped.
    [[nodiscard]] static double ratioOf(const CreditAccountRow &row);
    [[nodiscard]] QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double height_;
    CreditAccountRow row_{};
};

// ---- The panel ----

class CreditEntry final : public QWidget {
    Q_OBJECT
public:
    explicit CreditEntry(QWidget *parent = nullptr);

    void setValues(const AppLocalizations &l10n, const CreditEntryData &data);
    [[nodiscard]] const CreditEntryContent &content() const { return content_; }

    std::function<void()> onOpenAccount;  // none: there is no account sheet to open, and no button
    std::function<void()> onRetry;

private:
    CreditInitials *initials_;
    AppText *name_;
    AppText *phone_;
    QWidget *loading_;
    Skeleton *placeholder_;
    QWidget *noAccount_;
    AppText *noAccountTitle_;
    AppText *noAccountMessage_;
    AppButton *openButton_;
    QWidget *account_;
    AppText *availableLine_;
    CreditUsageBar *bar_;
    AppText *partial_;
    QWidget *notice_;
    QWidget *noticeBox_;
    AppIcon *noticeIcon_;
    AppText *noticeText_;
    AppButton *retry_;
    CreditEntryContent content_{};
    bool shown_ = false;
};

}  // namespace ovra
