#pragma once

// The register's short interface sounds, and the one process-wide switch that allows them. The sounds
// preference sets the switch when it is first read and on every change.
//
// Sounds play through a backend: Qt Multimedia when the system has an audio output, else a silent backend that
// says once on the console that sounds are unavailable. Tests hand in a backend of their own that records what
// was played. A playback failure never reaches the caller: it becomes one console line.

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ovra {

enum class PosSound {
    added,    // something was added to the ticket
    charged,  // a sale or payment was charged
    error,    // a scanned or typed code found nothing
};

// The sound's built-in file (a Qt resource path).
[[nodiscard]] QString soundResource(PosSound sound);

// Where sounds go. play() starts the sound from its beginning, cutting off the same sound still playing (it
// restarts instead of overlapping); different sounds may play at once. It may throw; PosSounds reports it.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void play(PosSound sound) = 0;
};

// A failure of the audio system itself (no plug-in, no output): reported as "Sound unavailable: ".
class SoundUnavailable final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Qt Multimedia (the media module, opened on the first call): one player per sound, made the first time the sound
// plays and kept for the life of the backend. The silent backend when the module is missing.
[[nodiscard]] std::shared_ptr<SoundBackend> makeQtSoundBackend();
// Plays nothing; the first play writes "Sound unavailable: " and the reason, later ones stay silent.
[[nodiscard]] std::shared_ptr<SoundBackend> makeSilentSoundBackend(QString reason);
// Qt Multimedia when the media module is there and the system has an audio output, else the silent backend.
[[nodiscard]] std::shared_ptr<SoundBackend> makeDefaultSoundBackend();

class PosSounds final {
public:
    PosSounds() = delete;

    // Whether sounds may play; true until the sounds preference says otherwise.
    [[nodiscard]] static bool enabled();
    static void setEnabled(bool on);

    // The backend play() uses; none restores the default one, made on the first play that needs it.
    static void setBackend(std::shared_ptr<SoundBackend> backend);

    // Plays `sound` while sounds are enabled. Never fails; callers usually do not wait for it. Turning sounds
    // off stops only new playbacks.
    static QCoro::Task<> play(PosSound sound);
};

}  // namespace ovra
