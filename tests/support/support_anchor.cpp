// Keeps the support library non-empty before any helper lands in support/lib.
namespace ovra::test {
void supportAnchor() {}
}  // namespace ovra::test
