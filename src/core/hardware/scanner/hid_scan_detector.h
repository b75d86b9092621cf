#pragma once

// A keyboard-wedge scanner types its code as a burst of key presses followed by Enter. The detector is fed every
// key press with its time and tells such a burst from a person's typing by the pause between characters: a pause
// longer than the gap starts the collection again, so only a burst survives until Enter. Keys typed while
// another text field has the keyboard never count.
//
// A busy register can hold a scanner's keys back for a moment, so one code arrives as two bursts. A pause after a
// run of keys no person types that fast (`burstKeys` keys, each within the gap) and no longer than `joinMs` keeps
// what was collected: the next burst continues the same code. Only printable characters are kept, and a burst
// that grows past `maxLength` is no code.

#include <QString>

#include <cstdint>
#include <optional>

namespace ovra {

struct HidScanDetectorOptions {
    std::int64_t gapMs = 35;    // a longer pause between two characters starts a new code
    int minLength = 6;          // shorter codes ended by Enter are dropped
    std::int64_t joinMs = 600;  // the longest stall inside one scanner burst that still joins its two halves
    int burstKeys = 4;          // keys within the gap, in a row, that only a machine types
    int maxLength = 256;        // a longer burst is no code
};

// Only the printable characters of a key's text (no C0 or C1 control, no DEL, no private-use key codes).
[[nodiscard]] QString printableScanText(const QString &text);

class HidScanDetector final {
public:
    explicit HidScanDetector(HidScanDetectorOptions options = {}) : options_(options) {}

    // One key press: the text it produces (possibly none), whether the keyboard is in a text field other than
    // the one that may take scans, whether it is Enter (or the keypad's Enter), and its time in milliseconds on
    // a clock that never jumps. Gives the code when this key ends one.
    std::optional<QString> onKey(const QString &character, bool inOtherTextField, bool isEnter, std::int64_t timeMs);
    // Forgets the collected characters and the last key time.
    void reset();

    [[nodiscard]] const QString &buffer() const { return buffer_; }

private:
    HidScanDetectorOptions options_;
    QString buffer_;
    std::optional<std::int64_t> lastKeyMs_;
    int runKeys_ = 0;       // keys of the current run, each within the gap of the one before
    bool tooLong_ = false;  // the burst went past maxLength
};

}  // namespace ovra
