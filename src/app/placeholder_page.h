#pragma once

#include "l10n/text.h"

#include <QWidget>

#include <functional>

namespace ovra {

// A page whose screen comes later: its title and one line saying what it will hold, with a back button when
// something lies below it.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        Text title;
        Text what;
    };
    // One button under the text, for the little a later screen's place must already offer.
    struct Action {
        Text label{u"", u""};
        std::function<void(QWidget *page)> run;  // gets the page, for the action boundary
    };
    PlaceholderPage(Texts texts, std::function<void()> onBack, QWidget *parent = nullptr);
    PlaceholderPage(Texts texts, std::function<void()> onBack, Action action, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;  // Escape goes back, as the back button does
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> onBack_;
};

}  // namespace ovra
