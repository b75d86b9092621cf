#include "features/settings/scanner_test_page.h"

#include "core/state/scan_lookup.h"
#include "core/state/scan_cells.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/settings/settings_texts.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QTimer>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_texts;

namespace {
constexpr int kScannerPageWidth = 640;
}  // namespace

ScannerTestPage::ScannerTestPage(ScreenContext context, QWidget *parent) : SettingsFrame(context, parent) {
    setObjectName(u"scanner-test-page"_s);
    setContentMaxWidth(kScannerPageWidth);
    hint_ = new AppText(QString(), PosType::text(TypeSize::body, 400), &AppColors::muted);
    hint_->setObjectName(u"scan-test-hint"_s);
    hint_->setMaxLines(0);
    column()->addWidget(hint_);

    auto *inside = new QWidget;
    auto *v = new QVBoxLayout(inside);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::l);
    v->addWidget(new AppIcon(u"barcode_reader"_s, 36, &AppColors::brand), 0, Qt::AlignHCenter);
    read_ = new AppText(QString(), PosType::money(TypeSize::section, 700), &AppColors::ink);
    read_->setObjectName(u"scan-test-read"_s);
    read_->setAlignment(Qt::AlignHCenter);
    read_->setMaxLines(2);
    v->addWidget(read_);
    found_ = new StatusPill(QString(), StatusTone::success, u"check"_s);
    found_->setObjectName(u"scan-test-found"_s);
    v->addWidget(found_, 0, Qt::AlignHCenter);
    missing_ = new StatusPill(QString(), StatusTone::warning, u"help"_s);
    missing_->setObjectName(u"scan-test-missing"_s);
    v->addWidget(missing_, 0, Qt::AlignHCenter);
    auto *card = new AppCard(inside, Space::all(Space::xxl),
                             AppCardOptions{.color = &AppColors::sunken, .borderColor = &AppColors::line});
    column()->addWidget(card);
    column()->addStretch(1);

    screen_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    screen_->watch(posContextProvider);
    screen_->start();

    // After the first frame, while the page is still there, every scan comes here instead of the ticket; the
    // page's going takes the intercept back (the destructor), so no scan reaches a page that is gone.
    QTimer::singleShot(0, this, [this] {
        auto intercept = std::make_shared<const ScanIntercept>([this](const QString &code) { onScan(code); });
        this->context().scope().set(scanInterceptProvider, std::shared_ptr<const ScanIntercept>(intercept));
    });
}

ScannerTestPage::~ScannerTestPage() {
    // From now on scans go to the ticket again, whatever the intercept holds.
    try {
        context().scope().set(scanInterceptProvider, std::shared_ptr<const ScanIntercept>());
    } catch (...) {
    }
}

void ScannerTestPage::onScan(const QString &code) {
    const ProductCodeLookup lookup = context().read(productByCodeProvider);
    // Each scan looks up on its own; with scans faster than lookups the page shows the lookup that ended last.
    startAction(
        this, [lookup, code] { return lookup(code); }, {},
        [this, code](std::optional<ProductMatch> match) {
            code_ = code;
            productName_ = match ? std::optional<QString>(match->product.name) : std::nullopt;
            lookedUp_ = true;
            screen_->renderNow();
        });
}

void ScannerTestPage::render_() {
    const AppLocalizations &l10n = context().texts();
    setTopTitle(l10n.tr(texts::scannerTitle));
    hint_->setText(l10n.tr(texts::scannerHint));
    read_->setText(code_ ? l10n.tr(texts::read).arg(*code_) : l10n.tr(texts::waitingForScan));
    found_->setVisible(lookedUp_ && productName_.has_value());
    missing_->setVisible(lookedUp_ && !productName_.has_value());
    if (productName_) found_->setLabel(l10n.tr(texts::inCatalog).arg(*productName_));
    missing_->setLabel(l10n.tr(texts::notInCatalog));
}

}  // namespace ovra
