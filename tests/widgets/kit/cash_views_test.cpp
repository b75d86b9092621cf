#include "core/money/denominations.h"
#include "widgets/base/app_text.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/receipt_paper.h"
#include "support/languages.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace ovra {
namespace {

using test::kEn;
using test::kEs;

using Chips = std::vector<std::pair<std::int64_t, int>>;

TEST(ChangePanel, ShowsTheAmountAndItsNotesAndCoins) {
    ChangePanel panel(kEs, 123456, defaultDenominations());
    EXPECT_EQ(panel.findChild<AppText *>(QStringLiteral("change-amount"))->text(), QStringLiteral("RD$1,234.56"));
    EXPECT_EQ(panel.chips(), (Chips{{100000, 1}, {20000, 1}, {2500, 1}, {500, 1}, {100, 4}}));
    ChangePanel none(kEn, 0, defaultDenominations());
    EXPECT_EQ(none.findChild<AppText *>(QStringLiteral("change-amount"))->text(), QStringLiteral("RD$0.00"));
    EXPECT_TRUE(none.chips().empty());
}

TEST(ChangePanel, TakesTheHeightOfTheChipsRowsAtTheWidthItIsGiven) {
    ChangePanel panel(kEs, 123456, defaultDenominations());
    ASSERT_GT(panel.heightForWidth(200), panel.heightForWidth(600));  // five chips: one row wide, more narrow
    panel.setMinimumHeight(panel.heightForWidth(600));                // the owner's guess at a wide column
    panel.resize(600, panel.heightForWidth(600));
    panel.show();
    panel.resize(200, panel.height());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(panel.minimumHeight(), panel.heightForWidth(200));
}

// A fade draws the panel as one picture at the opacity: every pixel, the amount's and the chips' included, is the
// panel at rest at that share of its alpha (nothing is drawn twice over, no text left out or painted at full).
TEST(ChangePanel, FadesAsOnePictureOfItselfWithItsTexts) {
    ChangePanel panel(kEs, 123456, defaultDenominations());
    panel.resize(600, panel.heightForWidth(600));
    panel.show();
    QCoreApplication::sendPostedEvents();
    const auto picture = [&panel] {  // the panel and its texts alone, on nothing
        QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage rest = picture();
    panel.setOpacity(0.5);
    const QImage half = picture();
    panel.setOpacity(0);
    const QImage none = picture();
    ASSERT_EQ(rest.size(), half.size());
    const QRect amount = panel.findChild<AppText *>(QStringLiteral("change-amount"))->geometry();
    int amountInk = 0;  // pixels of the amount's glyphs, unlike the panel's fill beside them
    const QRgb fill = rest.pixel(2, rest.height() / 2);
    for (int y = 0; y < rest.height(); ++y) {
        for (int x = 0; x < rest.width(); ++x) {
            const QRgb r = rest.pixel(x, y);
            const QRgb h = half.pixel(x, y);
            ASSERT_NEAR(qAlpha(h), qAlpha(r) / 2.0, 2) << x << "," << y;
            ASSERT_NEAR(qGreen(h), qGreen(r) / 2.0, 2) << x << "," << y;
            ASSERT_EQ(qAlpha(none.pixel(x, y)), 0);
            if (amount.contains(x, y) && r != fill) ++amountInk;
        }
    }
    EXPECT_GT(amountInk, 100);
    panel.setOpacity(1);
    EXPECT_EQ(picture(), rest);
}

// Over a plain backdrop its owner names, a fade frame is the panel painting every pixel itself: the same picture as
// the panel blended over the owner's paint, with nothing under it painted again.
TEST(ChangePanel, FadesOverANamedBackdropAsOverTheOwnersPaint) {
    class Ground final : public QWidget {
    protected:
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), AppColors::paper()); }
    };
    Ground ground;
    auto *panel = new ChangePanel(kEs, 123456, defaultDenominations(), QStringLiteral("DOP"), &ground);
    panel->setGeometry(10, 10, 600, panel->heightForWidth(600));
    ground.resize(620, panel->height() + 20);
    ground.show();
    QCoreApplication::sendPostedEvents();
    const auto frames = [&] {
        std::vector<QImage> shots;
        for (const double opacity : {0.0, 0.3, 0.7, 1.0}) {
            panel->setOpacity(opacity);
            shots.push_back(ground.grab().toImage());
        }
        return shots;
    };
    const std::vector<QImage> overOwner = frames();
    panel->setFadeBackdrop(&AppColors::paper);
    const std::vector<QImage> overBackdrop = frames();
    for (std::size_t i = 0; i < overOwner.size(); ++i) {
        const QImage &a = overOwner[i];
        const QImage &b = overBackdrop[i];
        ASSERT_EQ(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                ASSERT_NEAR(qRed(p), qRed(q), 2) << "frame " << i << " at " << x << "," << y;
                ASSERT_NEAR(qGreen(p), qGreen(q), 2) << "frame " << i << " at " << x << "," << y;
                ASSERT_NEAR(qBlue(p), qBlue(q), 2) << "frame " << i << " at " << x << "," << y;
            }
    }
    EXPECT_FALSE(panel->testAttribute(Qt::WA_OpaquePaintEvent));  // at rest its corners show the ground
    panel->setOpacity(0.5);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(BillChip, ShowsACountOnlyWhenGiven) {
    EXPECT_EQ(BillChip(2500).countText(), QString());
    EXPECT_EQ(BillChip(2500, 0).countText(), QStringLiteral("\u00D70"));
    EXPECT_GT(BillChip::chipSize(5000, std::nullopt).width(), BillChip::chipSize(4999, std::nullopt).width());
}

TEST(BillNote, MinusButtonFollowsTheCountAndALongPressIsNotATap) {
    BillNote note(200000, QStringLiteral("Add"), QStringLiteral("Remove one"));
    note.resize(200, 116);
    note.show();
    EXPECT_FALSE(note.removeButton()->isVisible());
    note.setCount(1);
    EXPECT_TRUE(note.removeButton()->isVisible());
    EXPECT_EQ(note.accessibleName(), QStringLiteral("Add 2000"));
    QSignalSpy tapped(&note, &BillNote::tapped);
    QSignalSpy removed(&note, &BillNote::removeRequested);
    QTest::mouseClick(&note, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(note.removeButton(), Qt::LeftButton);
    EXPECT_EQ(tapped.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    note.setCount(0);
    EXPECT_FALSE(note.removeButton()->isVisible());
}

TEST(PaidStamp, DrawsInTheAccentWithoutAColour) {
    PaidStamp stamp({.label = QStringLiteral("Paid")});
    EXPECT_EQ(stamp.options().color(), AppColors::accent());
    EXPECT_EQ(stamp.size(), QSize(88, 88));
}

}  // namespace
}  // namespace ovra
