#pragma once

// Keeps a transfer proof on disk under the folder "proofs" of the app's storage, named after its sale, so that a
// proof that cannot be uploaded at once can be sent later through the outbox. The store never deletes a file; the
// proof upload of the outbox does, once the server has it.

#include "core/models/bank.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ovra {

class ProofStore {
public:
    virtual ~ProofStore() = default;
    // Writes the proof's bytes for the sale and gives the file's path.
    virtual QCoro::Task<QString> save(QString saleId, ProofFile proof) const = 0;
};

// The files live in "proofs" under OVRA_DATA_DIR when that is set, else under the app's data location; with
// neither, saving fails (never the shared temporary folder). Folders are 0700 and files 0600. The name is the sale id
// with an extension chosen by the MIME type ("png", "webp", "pdf", else "jpg"). A sale id that is not a plain id
// (letters, digits, "-" and "_") is refused, so no id can write outside the folder. The file is replaced whole and
// flushed to disk before the path is given.
class DiskProofStore final : public ProofStore {
public:
    QCoro::Task<QString> save(QString saleId, ProofFile proof) const override;

    // The folder the files go to (its data folder created when missing); empty when there is no data folder.
    [[nodiscard]] static QString folder();
    // "png", "webp", "pdf" or "jpg".
    [[nodiscard]] static QString extensionFor(const QString &mime);
};

extern const Cell<std::shared_ptr<ProofStore>> proofStoreProvider;

}  // namespace ovra
