/*
 * Turns a location into the page on screen. A navigation first goes through resolve(), which
 * follows redirects until a location settles, then through show_(), which changes the shell's
 * section, pushes a page or replaces everything, and keeps stack_ in step with the navigator.
 * shellPage_ and shellSection_ are kept while the shell waits beneath the done page, so it can
 * return without being rebuilt. A location that resolves to nothing logs a warning and leaves the
 * stack as it was.
 */
#include "app/app_router.h"

#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_registry.h"

#include <QDebug>

namespace ovra {

AppRouter::AppRouter(RootNavigator &navigator, Inputs inputs, PageFactory pages, ShellFactory shell, QObject *parent)
    : QObject(parent),
      navigator_(&navigator),
      inputs_(std::move(inputs)),
      pages_(std::move(pages)),
      shell_(std::move(shell)) {}

void AppRouter::start() {
    go(QStringLiteral("/"));
}

std::optional<QString> AppRouter::resolve(const QString &location) const {
    QString current = location;
    // Up to kMaxRedirects (8) redirects are followed, so at most nine locations are examined; if
    // the ninth still redirects, the result is nothing.
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        const auto match = matchLocation(current);
        if (!match) return std::nullopt;
        if (const auto target = redirectOnlyTarget(*match)) {
            current = *target;
            continue;
        }
        // phase must be set, as it is called without a check; the other inputs may be empty and
        // then count as no celebration, no shift needed and an open shift.
        const auto redirect = resolveRedirect(inputs_.celebrationPending ? inputs_.celebrationPending() : false,
                                              match->path, inputs_.needsShift ? inputs_.needsShift() : false,
                                              inputs_.phase(), inputs_.shiftOpen ? inputs_.shiftOpen() : true);
        if (!redirect) return current;
        current = *redirect;
    }
    qWarning().noquote() << "Too many redirects from" << location;
    return std::nullopt;
}

void AppRouter::go(const QString &location, std::any extra) {
    const auto target = resolve(location);
    if (!target) {
        qWarning().noquote() << "No page for" << location;
        return;
    }
    const auto match = matchLocation(*target);
    if (*target != location) extra.reset();  // a redirected navigation carries nothing to the new page
    show_(*match, extra, false);
}

void AppRouter::push(const QString &location, std::any extra) {
    const auto target = resolve(location);
    if (!target) {
        qWarning().noquote() << "No page for" << location;
        return;
    }
    // A redirected push becomes a go: it replaces the stack instead of adding to it, and the extra
    // is dropped.
    if (*target != location) {
        go(*target);
        return;
    }
    show_(*matchLocation(*target), extra, true);
}

void AppRouter::show_(const RouteMatch &match, const std::any &extra, bool asPush) {
    if (!navigator_) return;
    const QString full = match.query.isEmpty() ? match.path : match.path + QLatin1Char('?') + match.query.toString();
    if (match.route->kind == RouteKind::shellSection) {
        // The shell stays in place when only its section changes.
        const bool shellShown = shellPage_ && stack_.size() == 1 && stack_.front().page.data() == shellPage_.data();
        // The shell kept beneath the sale done page comes back as it was when its section is asked again.
        if (!shellShown && shellPage_ && shellSection_ == match.path) {
            // Also reached when pages were pushed over the shell: with shell and page on the
            // stack, going to the section the shell shows drops the page and keeps the section as
            // it is. pages_ is not called, so the extra is unused.
            stack_.clear();
            stack_.push_back({match.path, QPointer<QWidget>(shellPage_.data())});
            navigator_->replaceAll(shellPage_);
            emit locationChanged(match.path);
            return;
        }
        // Asking for the section already in view builds nothing and only emits the signal. Shell
        // entries hold the path alone, so a query makes no difference here.
        if (!shellShown || stack_.front().location != match.path) {
            QWidget *section = pages_(match, extra);
            shellSection_ = match.path;
            if (!shellShown) {
                shellPage_ = shell_();
                // The reference cast throws std::bad_cast if the factory's widget is not a
                // SectionHost.
                dynamic_cast<SectionHost &>(*shellPage_).setSection(section, match.path);
                stack_.clear();
                stack_.push_back({match.path, QPointer<QWidget>(shellPage_.data())});
                navigator_->replaceAll(shellPage_);
            } else {
                dynamic_cast<SectionHost &>(*shellPage_).setSection(section, match.path);
                stack_.front().location = match.path;
            }
        }
        emit locationChanged(match.path);
        return;
    }
    QWidget *page = pages_(match, extra);
    if (asPush && !stack_.empty()) {
        stack_.push_back({full, page});
        navigator_->push(page);
    } else if (match.route->id == RouteId::done && shellPage_ && !stack_.empty() &&
               stack_.front().page.data() == shellPage_.data()) {
        // A sale ends on its done page and the next one starts on the shell's section it came from: the shell
        // waits hidden beneath instead of being built again for every sale.
        stack_.clear();
        stack_.push_back({full, page});
        navigator_->replaceAllKeeping(shellPage_, page);
    } else {
        stack_.clear();
        stack_.push_back({full, page});
        // Forgetting the shell makes the next shell route build a new one.
        shellPage_ = nullptr;
        navigator_->replaceAll(page);
    }
    emit locationChanged(match.path);
}

bool AppRouter::canPop() const {
    return stack_.size() > 1;
}

void AppRouter::pop() {
    if (!canPop() || !navigator_) return;
    stack_.pop_back();
    navigator_->pop();
    emit locationChanged(location());
}

QString AppRouter::location() const {
    if (stack_.empty()) return QStringLiteral("/");
    const QString &full = stack_.back().location;
    const qsizetype q = full.indexOf(QLatin1Char('?'));
    return q < 0 ? full : full.left(q);
}

void AppRouter::refresh() {
    // The entry on top keeps its query, unlike location(), so a page at "/a?x=1" that needs no
    // redirect compares equal and stays.
    const QString here = stack_.empty() ? QStringLiteral("/") : stack_.back().location;
    const auto target = resolve(here);
    if (target && *target != here) go(*target);
}

}  // namespace ovra
