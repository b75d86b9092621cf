#pragma once

#include <compare>
#include <cstddef>
#include <iterator>

namespace ovra {

// A random-access iterator over a vector of pointers (plain or shared) that hands out the values they point to:
// lists that share their elements between copies still read like lists of values.
template <typename Value, typename Base>
class DerefIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const Value *;
    using reference = const Value &;

    DerefIterator() = default;
    explicit DerefIterator(Base at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return &**at_; }
    reference operator[](difference_type n) const { return *at_[n]; }
    DerefIterator &operator++() {
        ++at_;
        return *this;
    }
    DerefIterator operator++(int) { return DerefIterator(at_++); }
    DerefIterator &operator--() {
        --at_;
        return *this;
    }
    DerefIterator operator--(int) { return DerefIterator(at_--); }
    DerefIterator &operator+=(difference_type n) {
        at_ += n;
        return *this;
    }
    DerefIterator &operator-=(difference_type n) {
        at_ -= n;
        return *this;
    }
    friend DerefIterator operator+(DerefIterator it, difference_type n) { return it += n; }
    friend DerefIterator operator+(difference_type n, DerefIterator it) { return it += n; }
    friend DerefIterator operator-(DerefIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const DerefIterator &a, const DerefIterator &b) { return a.at_ - b.at_; }
    friend bool operator==(const DerefIterator &, const DerefIterator &) = default;
    friend auto operator<=>(const DerefIterator &, const DerefIterator &) = default;

private:
    Base at_{};
};

}  // namespace ovra
