#pragma once

// Turns what the cashier offers as a transfer proof (a chosen file, the clipboard, a dropped file) into one
// ProofFile of a known kind and bounded size, or refuses it with the reason. Photos and screenshots are always
// re-encoded as JPEG (longer side at most 1600 px, quality 85) on a worker thread; PDFs pass unchanged, but only
// when their content starts like a PDF, whatever the name says.

#include "core/models/bank.h"
#include "core/state/cells/cells.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

class QWidget;

namespace ovra {

enum class ProofProblem { tooBig, badType, unreadable };

class ProofException final : public std::exception {
public:
    explicit ProofException(ProofProblem problem) : problem_(problem) {}
    [[nodiscard]] ProofProblem problem() const { return problem_; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    ProofProblem problem_;
};

inline constexpr qsizetype kProofMaxBytes = 5 * 1024 * 1024;
// The most of a chosen file that is read: a picture may shrink under kProofMaxBytes once re-encoded.
inline constexpr qsizetype kProofMaxFileBytes = 4 * kProofMaxBytes;
inline constexpr int kProofMaxSide = 1600;

// The proof for these bytes, re-encoded when it is a picture. Throws ProofException.
QCoro::Task<ProofFile> buildProofFile(QByteArray bytes, QString name, std::optional<QString> mime = std::nullopt);

// The part of a path after its last "/" or "\".
[[nodiscard]] QString proofNameOfPath(const QString &path);

class ProofPicker {
public:
    virtual ~ProofPicker() = default;
    // None when cancelled or there was nothing to take.
    virtual QCoro::Task<std::optional<ProofFile>> chooseFile(QWidget *parent) = 0;
    virtual QCoro::Task<std::optional<ProofFile>> fromClipboard() = 0;
    // Reads only a regular file, off the UI thread and bounded (ProofException otherwise).
    virtual QCoro::Task<std::optional<ProofFile>> fromPath(QString path) = 0;
};

// The desktop's file dialog and clipboard.
class SystemProofPicker final : public ProofPicker {
public:
    QCoro::Task<std::optional<ProofFile>> chooseFile(QWidget *parent) override;
    QCoro::Task<std::optional<ProofFile>> fromClipboard() override;
    QCoro::Task<std::optional<ProofFile>> fromPath(QString path) override;
};

extern const Cell<std::shared_ptr<ProofPicker>> proofPickerProvider;

}  // namespace ovra
