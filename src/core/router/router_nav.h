#pragma once

#include <QString>

#include <any>

namespace ovra {

// How a screen moves the app: the router's "go" (the location replaces what is shown) and "push" (a page on
// top), with an in-memory extra object handed to the page. Every navigation passes the sign-in redirect.
class RouterNav {
public:
    virtual ~RouterNav() = default;
    virtual void go(const QString &location, std::any extra = {}) = 0;
    virtual void push(const QString &location, std::any extra = {}) = 0;
    [[nodiscard]] virtual bool canPop() const = 0;
    virtual void pop() = 0;
    // The location of the page on top (its path, without the query).
    [[nodiscard]] virtual QString location() const = 0;
};

}  // namespace ovra
