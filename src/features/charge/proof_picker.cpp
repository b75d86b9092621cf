/*
 * Turns a chosen, pasted or dropped proof into a ProofFile, or throws ProofException with the
 * reason. The dialog and clipboard file links lead to fromPath, which checks the name, reads the
 * file on a worker thread and hands the bytes to buildProofFile; a clipboard picture goes to
 * buildProofFile directly as PNG. There PDFs are checked and kept, while pictures are decoded and
 * re-encoded on a worker. Two limits apply in turn: one on what is read from disk, a smaller one
 * on the finished proof.
 */
#include "features/charge/proof_picker.h"

#include "core/media/flat_jpeg.h"
#include "widgets/navigation/file_choice.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// When unreadable is set, jpeg is empty; a failed encode is reported the same way as a failed
// decode.
struct Reduced {
    QByteArray jpeg;
    bool unreadable = false;
};

// Runs on a worker thread: decode, apply the orientation, flatten onto white, scale, encode.
Reduced reduce(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // QImageReader ignores the stored orientation by default, so without this a phone photo could
    // come out sideways.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return Reduced{{}, true};
    std::optional<QByteArray> jpeg = encodeFlatJpeg(image, kProofMaxSide, 85);
    if (!jpeg) return Reduced{{}, true};
    return Reduced{*std::move(jpeg), false};
}

struct ProofFileRead {
    QByteArray bytes;
    std::optional<ProofProblem> problem;
};

// Runs on a worker thread: only a regular file is read (a FIFO or a device named like a picture is refused
// without waiting on it), and never more than the limit plus one byte. Opening does not wait either: a FIFO
// swapped in after the choice opens at once and is refused by its kind.
ProofFileRead readProofFileBounded(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {{}, ProofProblem::unreadable};
    ProofFileRead read;
    struct stat info {};
    // The check is made on the open descriptor, not the path, so the file judged here is the very
    // one read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.problem = ProofProblem::unreadable;
    } else if (info.st_size > kProofMaxFileBytes) {
        read.problem = ProofProblem::tooBig;
    } else {
        // The spare byte lets a file of unchanged size reach its end without growing the buffer:
        // for 1000 bytes the first read can fill 1000 of 1001, and the next gets 0.
        read.bytes.resize(qsizetype(info.st_size) + 1);
        qsizetype filled = 0;
        // The size seen may be stale (a file still growing): the read stops one byte past the limit whatever.
        while (true) {
            if (filled == read.bytes.size()) {
                if (filled > kProofMaxFileBytes) break;
                // Growth is capped at 20971521 bytes, one past the limit, and stays above filled
                // here. A full buffer would ask for 0 bytes, and the 0 returned would pass for the
                // end of the file. A 1001-byte buffer grows to 6098.
                read.bytes.resize(std::min<qsizetype>(filled * 2 + 4096, kProofMaxFileBytes + 1));
            }
            const ssize_t got = ::read(fd, read.bytes.data() + filled, std::size_t(read.bytes.size() - filled));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                read.problem = ProofProblem::unreadable;
                break;
            }
            if (got == 0) break;
            filled += got;
        }
        read.bytes.resize(filled);
        if (!read.problem && filled > kProofMaxFileBytes) read.problem = ProofProblem::tooBig;
    }
    ::close(fd);
    // A partial read never leaves with a problem set.
    if (read.problem) read.bytes.clear();
    return read;
}

}  // namespace

const char *ProofException::what() const noexcept {
    switch (problem_) {
        case ProofProblem::tooBig:
            return "proof too big";
        case ProofProblem::badType:
            return "proof of an unknown kind";
        case ProofProblem::unreadable:
            return "proof unreadable";
    }
    return "proof refused";
}

QString proofNameOfPath(const QString &path) {
    // With neither separator both searches give -1 and the whole path is the name; a path ending
    // in one gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QCoro::Task<ProofFile> buildProofFile(QByteArray bytes, QString name, std::optional<QString> mime) {
    // A given mime wins over the name; without one, the name's extension decides.
    const std::optional<QString> kind = mime ? mime : proofMimeForName(name);
    static const QStringList accepted{u"image/jpeg"_s, u"image/png"_s, u"image/webp"_s, u"application/pdf"_s};
    if (!kind || !accepted.contains(*kind)) throw ProofException(ProofProblem::badType);
    if (*kind == u"application/pdf"_s) {
        // A name is no proof of content: what is sent as a PDF must look like one.
        if (!bytes.startsWith("%PDF-")) throw ProofException(ProofProblem::unreadable);
        // A PDF is not shrunk, so one between 5 and 20 MiB passes the file read and is refused
        // here.
        if (bytes.size() > kProofMaxBytes) throw ProofException(ProofProblem::tooBig);
        co_return ProofFile{.bytes = std::move(bytes), .mime = *kind, .name = std::move(name)};
    }
    QFuture<Reduced> reducing = QtConcurrent::run(reduce, bytes);
    const Reduced reduced = co_await reducing;
    if (reduced.unreadable) throw ProofException(ProofProblem::unreadable);
    if (reduced.jpeg.size() > kProofMaxBytes) throw ProofException(ProofProblem::tooBig);
    // Only the last extension is replaced, as the content is now JPEG: "a.b.png" becomes
    // "a.b.jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    co_return ProofFile{.bytes = reduced.jpeg, .mime = u"image/jpeg"_s, .name = base + u".jpg"_s};
}

QCoro::Task<std::optional<ProofFile>> SystemProofPicker::chooseFile(QWidget *parent) {
    QCoro::Task<std::optional<QString>> choosing =
        chooseExistingFile(parent, u"(*.jpg *.jpeg *.png *.webp *.pdf *.JPG *.JPEG *.PNG *.WEBP *.PDF)"_s);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen) co_return std::nullopt;
    co_return co_await fromPath(*chosen);
}

QCoro::Task<std::optional<ProofFile>> SystemProofPicker::fromClipboard() {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data) co_return std::nullopt;
    if (data->hasImage()) {
        // The clipboard's data is used only before a co_await: it belongs to the clipboard and may
        // be gone after a suspension.
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QByteArray png;
        QBuffer sink(&png);
        sink.open(QIODevice::WriteOnly);
        if (!image.isNull() && image.save(&sink, "PNG") && !png.isEmpty())
            co_return co_await buildProofFile(png, u"captura.png"_s, u"image/png"_s);
    }
    for (const QUrl &url : data->urls()) {
        const QString path = url.toLocalFile();
        // The first local file with an accepted name is taken; if it then fails, its exception
        // ends the paste and later links are not tried.
        if (!path.isEmpty() && proofMimeForName(proofNameOfPath(path))) co_return co_await fromPath(path);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ProofFile>> SystemProofPicker::fromPath(QString path) {
    const QString name = proofNameOfPath(path);
    // Refused by name before the disk is touched.
    if (!proofMimeForName(name)) throw ProofException(ProofProblem::badType);
    QFuture<ProofFileRead> reading = QtConcurrent::run(readProofFileBounded, path);
    ProofFileRead read = co_await reading;
    if (read.problem) throw ProofException(*read.problem);
    QCoro::Task<ProofFile> building = buildProofFile(std::move(read.bytes), name);
    co_return co_await building;
}

const Cell<std::shared_ptr<ProofPicker>> proofPickerProvider{
    u"proofPickerProvider"_s,
    [](Ref &) -> std::shared_ptr<ProofPicker> { return std::make_shared<SystemProofPicker>(); }};

}  // namespace ovra
