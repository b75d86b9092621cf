/*
 * Takes the finished PDF bytes out through a short-lived copy in the cache folder, and fetches the
 * logo that goes into the PDF. sharePdf writes the copy, awaits the destination function for a
 * target path, then writes the copy's content there; the copy goes when the coroutine's locals are
 * destroyed. Failed writes throw std::runtime_error, while a cancelled dialog gives nullopt.
 */
#include "features/reports/staff_pdf_share.h"

#include "core/hardware/printer/receipt_logo.h"
#include "widgets/navigation/overlay_result.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QtDebug>

#include <stdexcept>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds kPdfLogoTimeout{8000};
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit as well: without it the owner could not open the files inside.
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Removes the private copy when the share ends, however it ends.
class PrivatePdfCopy final {
public:
    explicit PrivatePdfCopy(QString path) : path_(std::move(path)) {}
    ~PrivatePdfCopy() { QFile::remove(path_); }
    PrivatePdfCopy(const PrivatePdfCopy &) = delete;
    PrivatePdfCopy &operator=(const PrivatePdfCopy &) = delete;
    [[nodiscard]] const QString &path() const { return path_; }

private:
    QString path_;
};

// QSaveFile collects the bytes in a temporary file and commit() renames it over `path`, so a
// failed write leaves an older file there as it was. A short write counts as a failure too.
void writeStaffPdfFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

QCoro::Task<std::optional<QString>> askStaffPdfDestination(QWidget *over, QString suggestedPath) {
    const OverlayResult<QString> chosen;
    auto *dialog = new QFileDialog(over ? over->window() : nullptr, QString(), suggestedPath, u"PDF (*.pdf)"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(u"pdf"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen.complete(files.first());
        else
            chosen.complete(std::nullopt);
    });
    // A dialog destroyed without finishing, for instance along with its parent window, still has
    // to answer, or the co_await below would never resume.
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
    dialog->open();
    co_return co_await chosen;
}

}  // namespace

QString staffPdfCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/staff-pdf"_s;
}

QString writePrivateStaffPdf(const QByteArray &bytes, const QString &fileName) {
    const QString folder = staffPdfCacheFolder();
    // The rights are set on each call, also when the folder already exists, and before the file is
    // written, so the PDF is never created in a folder with wider rights.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kOwnerOnlyFolder))
        throw std::runtime_error(QStringLiteral("cannot prepare %1").arg(folder).toStdString());
    // Only the file's own name: a name with a folder part never leaves the cache folder.
    const QString path = folder + u'/' + QFileInfo(fileName).fileName();
    writeStaffPdfFile(path, bytes);
    if (!QFile::setPermissions(path, kOwnerOnlyFile)) {
        // The caller has no path yet and so no PrivatePdfCopy to clean up; the file has to be
        // removed here before throwing.
        QFile::remove(path);
        throw std::runtime_error(QStringLiteral("cannot restrict %1").arg(path).toStdString());
    }
    return path;
}

void removeStaleStaffPdfs() {
    QDir folder(staffPdfCacheFolder());
    if (!folder.exists()) return;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) folder.remove(name);
}

const Cell<StaffPdfDestination> staffPdfDestinationProvider{
    u"staffPdfDestinationProvider"_s, [](Ref &) -> StaffPdfDestination { return askStaffPdfDestination; }};

QCoro::Task<std::optional<QString>> sharePdf(QWidget *over, StaffPdfDestination destination, QByteArray bytes,
                                             QString fileName) {
    // Written before the dialog opens, so a cache failure throws before the person is asked
    // anything. From here on, cancel, exception and success all remove the copy through its
    // destructor.
    const PrivatePdfCopy copy(writePrivateStaffPdf(bytes, fileName));
    const QString suggested =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' + QFileInfo(fileName).fileName();
    QCoro::Task<std::optional<QString>> asking = destination(over, suggested);
    const std::optional<QString> target = co_await std::move(asking);
    if (!target || target->isEmpty()) co_return std::nullopt;
    QFile source(copy.path());
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(copy.path()).toStdString());
    writeStaffPdfFile(*target, source.readAll());
    co_return target;
}

QCoro::Task<std::optional<PdfLogo>> loadPdfLogo(std::optional<QString> address) {
    if (!address || address->isEmpty()) co_return std::nullopt;
    // The PDF leaves the register, so its logo is only ever fetched from the web: a server's logo address that
    // names a file here never puts that file into a shared document.
    const QString scheme = QUrl(*address).scheme();
    if (scheme != u"https"_s && scheme != u"http"_s) {
        qWarning().noquote() << u"PDF logo skipped: not a web address"_s;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QByteArray>> fetching = fetchLogoBytes(*address, nullptr, kPdfLogoTimeout);
    const std::optional<QByteArray> bytes = co_await std::move(fetching);
    if (!bytes) {
        qWarning().noquote() << u"PDF logo skipped: nothing could be read from"_s << *address;
        co_return std::nullopt;
    }
    std::optional<PdfLogo> logo = logoToJpeg(*bytes);
    if (!logo) qWarning().noquote() << u"PDF logo skipped: not an image at"_s << *address;
    co_return logo;
}

}  // namespace ovra
