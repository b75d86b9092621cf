#pragma once

// Saying which professional did a service or sold a product: the picker sheet, its rows and the small pill on a
// ticket line that names the professional and opens the picker.

#include "core/models/services_catalog.h"
#include "widgets/base/text_paint.h"
#include "widgets/navigation/screen_context.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

// The picker's answer: a professional, or none for "Nobody". A dismissed picker gives no StaffPick at all.
struct StaffPick {
    std::optional<Professional> professional{};
    bool operator==(const StaffPick &) const = default;
};

struct StaffPickerOptions {
    QString title{};
    QString subtitle{};
    QString icon = QStringLiteral("content_cut");
    std::optional<QString> selectedId{};
    bool allowNone = false;
};

// One row per professional ("staff-option-<id>"), then "Nobody" ("staff-option-none") when allowed.
QCoro::Task<std::optional<StaffPick>> showStaffPicker(QWidget *over, ScreenContext context,
                                                      std::vector<Professional> staff, StaffPickerOptions options);

// One selectable row of the picker: an icon box or the person's avatar, the name and a sub-line, a radio dot.
class StaffOptionRow final : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString name{};
        std::optional<QString> photoUrl{};
        std::optional<QString> subLine{};
        QString icon{};  // replaces the avatar when given
        bool selected = false;
    };
    explicit StaffOptionRow(Options options, QWidget *parent = nullptr);
    [[nodiscard]] bool isSelected() const { return options_.selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
};

// The pill under a ticket line's name: icon, label, chevron; amber with an edge while it needs attention.
class StaffLinePill final : public QAbstractButton {
    Q_OBJECT
public:
    StaffLinePill(QString icon, QString label, bool needsAttention, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setNeedsAttention(bool on);
    [[nodiscard]] bool needsAttention() const { return attention_; }
    [[nodiscard]] QString label() const { return label_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QColor tone_() const;
    QString icon_;
    QString label_;
    bool attention_;
};

// A row of avatars to pick who does a service, scrolling sideways: each item ("staff-strip-<id>") is the person's
// avatar in a ring, green when chosen, with the name under it. The strip keeps no choice of its own: a tap calls
// onSelect and the owner passes the new selected id back.
class StaffAvatarStrip final : public QWidget {
    Q_OBJECT
public:
    explicit StaffAvatarStrip(QWidget *parent = nullptr);
    void setStaff(std::vector<Professional> staff);
    void setSelectedId(std::optional<QString> id);
    [[nodiscard]] const std::optional<QString> &selectedId() const { return selected_; }
    std::function<void(const Professional &)> onSelect;

private:
    void rebuild_();
    std::vector<Professional> staff_;
    std::optional<QString> selected_;
    QWidget *row_;
};

}  // namespace ovra
