#pragma once

// The shared look of the pairing screens (pairing page, code entry, QR scan, account pairing): the page frame
// with its close button and optional step indicator, the heading, tinted notices, the row of code boxes, the
// big option cards, the animated ticket mark, the brand picture and the numbered steps on receipt paper.
// They hold no pairing logic: every text, value and action comes from the page.

#include "widgets/base/app_button.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/kit_paint.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;

namespace ovra {

class AppText;

struct PairScaffoldOptions {
    QWidget *content = nullptr;        // scrolled
    std::function<void()> onClose{};   // the close button
    QWidget *footer = nullptr;         // fixed under the scrolling content
    int maxWidth = 520;                // the column's width limit
    QWidget *stepIndicator = nullptr;  // at the right end of the top bar
    bool centerBody = false;           // centre the content vertically while it is shorter than the view
};

//   +--------------------- paper ----------------------+
//   |        [x]                          [steps]       |  top bar: 48 px close button
//   |        +------ column <= maxWidth ------+         |
//   |        |  content (scrolls)             |         |
//   |        +--------------------------------+         |
//   |        footer (fixed)                             |
//   +---------------------------------------------------+
class PairScaffold final : public QWidget {
    Q_OBJECT
public:
    explicit PairScaffold(PairScaffoldOptions options, QWidget *parent = nullptr);

    // The parts can be swapped while the page lives (a page with steps shows one at a time). The scaffold
    // takes the new widget and deletes the one it replaces.
    void setContent(QWidget *content);
    void setFooter(QWidget *footer);
    void setStepIndicator(QWidget *indicator);
    void setMaxWidth(int maxWidth);
    void setCenterBody(bool center);

    [[nodiscard]] QWidget *content() const { return content_; }
    [[nodiscard]] QWidget *footer() const { return footer_; }
    [[nodiscard]] QWidget *stepIndicator() const { return step_; }
    [[nodiscard]] CloseCircleButton *closeButton() const { return close_; }
    [[nodiscard]] QScrollArea *scrollArea() const { return scroll_; }
    [[nodiscard]] int maxWidth() const { return maxWidth_; }
    [[nodiscard]] bool centerBody() const { return centerBody_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout_();

    std::function<void()> onClose_;
    int maxWidth_;
    bool centerBody_;
    QWidget *column_;
    QWidget *topBar_;
    CloseCircleButton *close_;
    QWidget *step_ = nullptr;
    QScrollArea *scroll_;
    QWidget *body_;  // the scroll area's widget; holds the content
    QWidget *content_ = nullptr;
    QWidget *footerSlot_;
    QWidget *footer_ = nullptr;
};

// A large title (title style, 34) and under it a muted subtitle (16) or a view in its place.
class PairHeading final : public QWidget {
    Q_OBJECT
public:
    explicit PairHeading(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                         QWidget *subtitleView = nullptr, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;

private:
    AppText *title_;
    AppText *subtitle_ = nullptr;
};

// A tinted box with an icon and a wrapping message in the tone's colour. Announced as an alert when its
// message is set.
class PairNotice final : public QWidget {
    Q_OBJECT
public:
    explicit PairNotice(const QString &message, StatusTone tone = StatusTone::danger,
                        const QString &icon = QStringLiteral("error"), QWidget *parent = nullptr);
    void setMessage(const QString &message);
    [[nodiscard]] QString message() const;
    [[nodiscard]] StatusTone tone() const { return tone_; }
    // The tone at 12 % (light) or 16 % (dark) over the raised surface, as one opaque colour.
    [[nodiscard]] QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StatusTone tone_;
    AppText *text_;
};

// A row of character boxes for a typed code, with a blinking caret in the first empty box while focused.
// The text itself lives elsewhere (a hidden field, a keypad): the row only shows it.
class CodeBoxes final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString value{};
        int length = 8;
        bool focused = false;
        bool error = false;
        std::function<void()> onTap{};
        QString label{};  // what assistive technologies call the code
    };
    // How one box is drawn.
    struct BoxLook {
        std::optional<QChar> character;
        bool caret = false;
        QColor border;
        double borderWidth = 1;
    };

    explicit CodeBoxes(Options options, QWidget *parent = nullptr);
    ~CodeBoxes() override;

    void setValue(const QString &value);
    void setFocused(bool focused);
    void setError(bool error);
    void setLabel(const QString &label);
    void setOnTap(std::function<void()> onTap);

    [[nodiscard]] const QString &value() const { return o_.value; }
    [[nodiscard]] int length() const { return o_.length; }
    // The box the caret sits in, or none (not focused, or every box full).
    [[nodiscard]] std::optional<int> caretIndex() const;
    // Box i at rest (border changes finished).
    [[nodiscard]] BoxLook look(int index) const;
    // The box rectangles, left to right.
    [[nodiscard]] QList<QRectF> boxRects() const;
    // The caret's current opacity: 1 shown, 0 hidden (it toggles every 500 ms while it blinks).
    [[nodiscard]] double caretOpacity() const { return blink_; }
    [[nodiscard]] bool blinking() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void changed_();
    void syncBlink_();

    Options o_;
    double blink_ = 1;
    QTimer *blinkTimer_;
    // Border of each box: the look it moves to and how far it got (0..1 over 140 ms).
    std::vector<BoxLook> from_;
    std::vector<BoxLook> to_;
    QVariantAnimation *borderAnimation_;
    double borderT_ = 1;
};

// A big option card: a mark or an icon in a circle, a title over a subtitle, a chevron. Disabled without an
// action. Primary cards are accent-filled.
class PairOptionRow final : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QWidget *mark = nullptr;  // in place of the icon circle
        QString icon{};
        QString title{};
        QString subtitle{};
        std::function<void()> onTap{};
        bool primary = false;
    };
    explicit PairOptionRow(Options options, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle);
    // Replaces the action; none disables the card.
    void setOnTap(std::function<void()> onTap);
    [[nodiscard]] const QString &title() const { return o_.title; }
    [[nodiscard]] const QString &subtitle() const { return o_.subtitle; }
    [[nodiscard]] bool primary() const { return o_.primary; }
    [[nodiscard]] QColor cardColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void syncAccessibility_();

    Options o_;
};

// The ticket mark entering: opacity and a scale of 0.86 -> 1 about the middle of its left edge, once, over
// 420 ms (at once under reduced motion).
class PairMark final : public QWidget {
    Q_OBJECT
public:
    PairMark(ColorRole color, double size, QWidget *parent = nullptr);
    [[nodiscard]] double progress() const { return t_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ColorRole color_;
    double size_;
    double t_ = 0;
    bool started_ = false;
    QVariantAnimation *enter_;
};

// The brand picture, square with rounded corners, optionally over a soft shadow.
class OvraMark final : public QWidget {
    Q_OBJECT
public:
    explicit OvraMark(double size, bool shadow = false, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double size_;
    bool shadow_;
};

// A numbered list of steps on receipt paper, under an upper-cased caps title and a dashed divider.
class PairStepsReceipt final : public QWidget {
    Q_OBJECT
public:
    PairStepsReceipt(const QString &title, const QStringList &steps, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QStringList &steps);
    [[nodiscard]] const QStringList &steps() const { return steps_; }

private:
    void rebuild_();
    QString title_;
    QStringList steps_;
    QVBoxLayout *layout_;
};

// The text buttons of the pairing screens (paste, change e-mail, resend, open the web site): flush with the
// column's left edge, at least 48 x 48. Place them with Qt::AlignLeft.
[[nodiscard]] ButtonStyle pairGhostStyle();

}  // namespace ovra
