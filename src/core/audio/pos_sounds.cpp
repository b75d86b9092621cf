/*
 * Plays the register's sounds through one backend shared by the whole process. A play passes the
 * switch, takes the backend or makes the default one, and hands it the sound. The module backend
 * then finds or makes the player for that sound, while the silent one throws its reason once. What
 * a backend throws as a std::exception ends as a warning in PosSounds::play.
 */
#include "core/audio/pos_sounds.h"

#include "core/platform/media_module.h"

#include <QDebug>
#include <QUrl>

#include <exception>
#include <map>

// Resource initialisers live outside any namespace.
static void initSoundResources() {
    // The initialiser of a local static runs once, so soundResource can call this every time.
    static const bool done = [] {
        Q_INIT_RESOURCE(pos_sounds);
        return true;
    }();
    (void)done;
}

namespace ovra {

namespace {
// Read and written on the UI thread only.
bool soundsEnabled = true;
std::shared_ptr<SoundBackend> &currentBackend() {
    static std::shared_ptr<SoundBackend> backend;
    return backend;
}

// Qt Multimedia, in the media module: one player per sound, made the first time the sound plays.
class ModuleSoundBackend final : public SoundBackend {
public:
    explicit ModuleSoundBackend(platform::MediaModule &media) : media_(media) {}

    void play(PosSound sound) override {
        auto &player = players_[sound];
        // The resource path starts with a colon, so adding "qrc" gives a URL such as
        // "qrc:/ovra/sounds/added.wav".
        if (!player) player = media_.makeSound(QUrl(QStringLiteral("qrc") + soundResource(sound)));
        // A non-empty answer counts as a load failure. The player stays in the map, so the next
        // play tries the same one again.
        if (!player->play().isEmpty()) throw std::runtime_error("could not load " + soundResource(sound).toStdString());
    }

private:
    platform::MediaModule &media_;
    std::map<PosSound, std::unique_ptr<platform::ModuleSound>> players_;
};

class SilentSoundBackend final : public SoundBackend {
public:
    explicit SilentSoundBackend(QString reason) : reason_(std::move(reason)) {}
    void play(PosSound) override {
        if (told_) return;
        // Set before the throw, which leaves the function; otherwise each play would report the
        // reason again.
        told_ = true;
        throw SoundUnavailable(reason_.toStdString());
    }

private:
    QString reason_;
    bool told_ = false;
};
}  // namespace

QString soundResource(PosSound sound) {
    initSoundResources();
    switch (sound) {
        case PosSound::added:
            return QStringLiteral(":/ovra/sounds/added.wav");
        case PosSound::charged:
            return QStringLiteral(":/ovra/sounds/charged.wav");
        case PosSound::error:
            return QStringLiteral(":/ovra/sounds/error.wav");
    }
    return {};
}

std::shared_ptr<SoundBackend> makeQtSoundBackend() {
    QString why;
    auto *media = platform::module<platform::MediaModule>(platform::kMediaModule, &why);
    if (!media) return makeSilentSoundBackend(why);
    return std::make_shared<ModuleSoundBackend>(*media);
}

std::shared_ptr<SoundBackend> makeSilentSoundBackend(QString reason) {
    return std::make_shared<SilentSoundBackend>(std::move(reason));
}

std::shared_ptr<SoundBackend> makeDefaultSoundBackend() {
    QString why;
    auto *media = platform::module<platform::MediaModule>(platform::kMediaModule, &why);
    if (!media) return makeSilentSoundBackend(why);
    if (!media->hasAudioOutput()) return makeSilentSoundBackend(QStringLiteral("this system has no audio output"));
    return makeQtSoundBackend();
}

bool PosSounds::enabled() {
    return soundsEnabled;
}

void PosSounds::setEnabled(bool on) {
    soundsEnabled = on;
}

void PosSounds::setBackend(std::shared_ptr<SoundBackend> backend) {
    currentBackend() = std::move(backend);
}

QCoro::Task<> PosSounds::play(PosSound sound) {
    // Checked first, so no backend is made and the media module is not opened from here while
    // sounds are off.
    if (!soundsEnabled) co_return;
    try {
        // A reference to the shared slot: the default backend assigned below is kept for later
        // plays until setBackend replaces it.
        auto &backend = currentBackend();
        if (!backend) backend = makeDefaultSoundBackend();
        backend->play(sound);
    } catch (const SoundUnavailable &error) {
        // SoundUnavailable is itself a std::exception, so this handler must stay ahead of the
        // general one.
        qWarning().noquote() << "Sound unavailable:" << error.what();
    } catch (const std::exception &error) {
        qWarning().noquote() << "Sound failed:" << error.what();
    }
    co_return;
}

}  // namespace ovra
