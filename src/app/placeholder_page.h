#pragma once

#include <QWidget>

#include <functional>

namespace ovra {

// A page whose screen comes later: its title and one line saying what it will hold, with a back button when
// something lies below it.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString titleEn, titleEs;
        QString whatEn, whatEs;
    };
    PlaceholderPage(Texts texts, std::function<void()> onBack, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace ovra
