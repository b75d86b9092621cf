#pragma once

#include "core/state/cells/ref.h"

#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace ovra {

namespace detail {
template <typename Arg>
QString argumentText(const Arg &arg) {
    if constexpr (std::is_convertible_v<const Arg &, QString>) {
        return QString(arg);
    } else if constexpr (std::is_arithmetic_v<Arg>) {
        return QString::number(arg);
    } else if constexpr (std::is_same_v<Arg, std::string>) {
        return QString::fromStdString(arg);
    } else {
        return QStringLiteral("…");
    }
}
}  // namespace detail

// One cell per argument, made on first use and kept for the life of the process; each member's live state
// follows its Life like any other cell. Arg needs operator<.
//   inline const Family<QString, AsyncCell<Customer>> customerProvider{"customerProvider",
//       [](Ref &ref, const QString &id) -> QCoro::Task<Customer> { ... }, Life::AutoDispose};
//   ref.watch(customerProvider(id));
template <typename Arg, typename CellT>
class Family final {
public:
    using Builder = std::function<typename CellT::Result(Ref &, const Arg &)>;

    Family(QString name, Builder builder, Life life = Life::KeepAlive)
        : name_(std::move(name)), builder_(std::make_shared<const Builder>(std::move(builder))), life_(life) {}
    Family(const Family &) = delete;
    Family &operator=(const Family &) = delete;

    // The cell for `arg`; the same object for equal arguments.
    const CellT &operator()(const Arg &arg) const {
        auto it = members_.find(arg);
        if (it == members_.end()) {
            typename CellT::Builder member = [builder = builder_, arg](Ref &ref) { return (*builder)(ref, arg); };
            auto name = QStringLiteral("%1(%2)").arg(name_, detail::argumentText(arg));
            it = members_.emplace(arg, std::make_unique<CellT>(std::move(name), std::move(member), life_)).first;
        }
        return *it->second;
    }

    [[nodiscard]] const QString &name() const { return name_; }

private:
    QString name_;
    std::shared_ptr<const Builder> builder_;
    Life life_;
    mutable std::map<Arg, std::unique_ptr<CellT>> members_;
};

}  // namespace ovra
