#include "core/state/sales/proof_store.h"

#include "core/db/private_files.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace ovra {

namespace {

// The file system's failure, raised on the caller's side.
struct WriteResult {
    QString path;
    QString error;
};

WriteResult writeProof(const QString &folder, const QString &name, const QByteArray &bytes) {
    if (!makePrivateFolder(folder)) return {{}, QStringLiteral("The proofs folder cannot be created: ") + folder};
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {{}, file.errorString()};
    // A picture of a bank transfer is for this account's eyes only (a file system without modes keeps its own rule).
    (void)file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return {{}, file.errorString()};
    }
    // commit() syncs the data to disk before it puts the file in place.
    if (!file.commit()) return {{}, file.errorString()};
    return {path, {}};
}

}  // namespace

QString DiskProofStore::folder() {
    QString base = qEnvironmentVariable("OVRA_DATA_DIR");
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Never the shared temporary folder: without a data folder of its own a proof is not kept at all.
    if (base.isEmpty() || !makePrivateFolder(base)) return {};
    return QDir(base).filePath(QStringLiteral("proofs"));
}

QString DiskProofStore::extensionFor(const QString &mime) {
    if (mime == QLatin1String("image/png")) return QStringLiteral("png");
    if (mime == QLatin1String("image/webp")) return QStringLiteral("webp");
    if (mime == QLatin1String("application/pdf")) return QStringLiteral("pdf");
    return QStringLiteral("jpg");
}

QCoro::Task<QString> DiskProofStore::save(QString saleId, ProofFile proof) const {
    // Anchored to the whole text: "$" alone would also match before a final line break.
    static const QRegularExpression kPlainId(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    if (!kPlainId.match(saleId).hasMatch())
        throw std::invalid_argument("A proof is stored under a plain sale id (letters, digits, '-' and '_').");
    const QString name = saleId + QLatin1Char('.') + extensionFor(proof.mime);
    const QString dir = folder();
    if (dir.isEmpty())
        throw std::runtime_error(
            "The proof could not be saved: there is no data folder. Point OVRA_DATA_DIR to a writable folder.");
    const QByteArray bytes = proof.bytes;
    QFuture<WriteResult> writing = QtConcurrent::run(writeProof, dir, name, bytes);
    const WriteResult written = co_await writing;
    if (!written.error.isEmpty())
        throw std::runtime_error(QStringLiteral("The proof could not be saved: %1").arg(written.error).toStdString());
    co_return written.path;
}

const Cell<std::shared_ptr<ProofStore>> proofStoreProvider{
    QStringLiteral("proofStoreProvider"),
    [](Ref &) { return std::shared_ptr<ProofStore>(std::make_shared<DiskProofStore>()); }};

}  // namespace ovra
