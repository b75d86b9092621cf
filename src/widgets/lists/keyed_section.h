#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace ovra {

// A small part of a page built from a key (the rows it shows, the language, the width class, ...): show() builds
// it again only when the key differs from the one shown, so a render that changed nothing it shows keeps the
// widgets (and their focus and hover) as they are.
//
//   struct Shown { std::vector<Tip> tips; QString language; bool operator==(const Shown &) const = default; };
//   tips_ = new KeyedSection<Shown>([this](const Shown &shown) { return buildTips_(shown); });
//   tips_->show(Shown{state.tips, l10n.localeName()});   // in render_()
template <typename Key>
class KeyedSection final : public QWidget {
public:
    using Build = std::function<QWidget *(const Key &)>;

    explicit KeyedSection(Build build, QWidget *parent = nullptr) : QWidget(parent), build_(std::move(build)) {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
    }

    // Shows the part of `key`; true when it was built anew.
    bool show(const Key &key) {
        if (key_ && *key_ == key) return false;
        key_ = key;
        QWidget *next = build_ ? build_(key) : nullptr;
        if (part_) {
            part_->hide();
            part_->deleteLater();  // a click on the old part may still be on its way up the stack
        }
        part_ = next;
        if (next) layout_->addWidget(next);
        return true;
    }
    // Forgets the key, so the next show() builds whatever it is given.
    void reset() { key_.reset(); }

    [[nodiscard]] QWidget *part() const { return part_; }
    [[nodiscard]] const std::optional<Key> &key() const { return key_; }

private:
    Build build_;
    QVBoxLayout *layout_;
    QWidget *part_ = nullptr;
    std::optional<Key> key_;
};

}  // namespace ovra
