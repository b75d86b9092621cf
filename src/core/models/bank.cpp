/*
 * Converts transfer accounts, payment proofs and shift totals from JSON, writes some of them back,
 * and derives the short texts and choices shown for a bank. Where a type has both directions they
 * use the same keys, so the output of toJson can be read by the same type's fromJson. The helpers
 * after the records work on plain values and keep nothing between calls except constants built
 * once. resolveBankAccount picks the account, and last4Of, bankMonogram and bankLogoAsset help to
 * present it.
 */
#include "core/models/bank.h"

#include "core/models/json.h"

#include <QRegularExpression>

namespace ovra {

using namespace rules;

namespace {

// Takes two UTF-16 units when the text opens with a high surrogate, so that a character outside
// the basic plane is not cut in half.
QString firstCharacter(const QString &text) {
    if (text.isEmpty()) return {};
    const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length);
}

}  // namespace

// Pairs with bankAccountKindFromWire: both kinds survive being written and read, so a new kind
// must be added to the two functions together.
QString wire(BankAccountKind kind) {
    return kind == BankAccountKind::checking ? QStringLiteral("checking") : QStringLiteral("savings");
}

BankAccountKind bankAccountKindFromWire(const std::optional<QString> &text) {
    return text && *text == u"checking" ? BankAccountKind::checking : BankAccountKind::savings;
}

BankAccount BankAccount::fromJson(const Json &j) {
    BankAccount a;
    a.id = textOrEmpty(j, "id");
    // A missing name becomes kOtherBankName, but a value of the wrong kind fails the reading of
    // the account.
    a.bankName = strictOptionalText(j, "bank_name").value_or(QString::fromLatin1(kOtherBankName));
    a.kind = bankAccountKindFromWire(strictOptionalText(j, "kind"));
    a.accountNumber = textOrEmpty(j, "account_number");
    a.holderName = textOrEmpty(j, "holder_name");
    a.holderTaxId = optionalText(j, "holder_tax_id");
    a.currencyCode = strictOptionalText(j, "currency_code").value_or(QStringLiteral("DOP"));
    a.showToCustomer = flagTrueUnlessFalse(j, "show_to_customer");
    a.isDefault = flagFalseUnlessTrue(j, "is_default");
    a.active = flagTrueUnlessFalse(j, "active");
    a.position = integer(j, "position", 0);
    return a;
}

Json BankAccount::toJson() const {
    Json j = Json::object();
    // The ovra:: prefix is needed because the member toJson hides the free functions of the same
    // name.
    j["id"] = ovra::toJson(id);
    j["bank_name"] = ovra::toJson(bankName);
    j["kind"] = ovra::toJson(wire(kind));
    j["account_number"] = ovra::toJson(accountNumber);
    j["holder_name"] = ovra::toJson(holderName);
    j["holder_tax_id"] = ovra::toJson(holderTaxId);
    j["currency_code"] = ovra::toJson(currencyCode);
    j["show_to_customer"] = showToCustomer;
    j["is_default"] = isDefault;
    j["active"] = active;
    j["position"] = position;
    return j;
}

QString BankAccount::last4() const {
    return last4Of(accountNumber);
}

BankAccountRef BankAccountRef::fromJson(const Json &j) {
    BankAccountRef r;
    r.id = textOrEmpty(j, "id");
    r.bankName = strictOptionalText(j, "bank_name").value_or(QString::fromLatin1(kOtherBankName));
    r.last4 = textOrEmpty(j, "last4");
    return r;
}

Json BankAccountRef::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["bank_name"] = ovra::toJson(bankName);
    j["last4"] = ovra::toJson(last4);
    return j;
}

PaymentProof PaymentProof::fromJson(const Json &j) {
    return PaymentProof{.mime = strictOptionalText(j, "mime").value_or(QStringLiteral("image/jpeg"))};
}

Json PaymentProof::toJson() const {
    Json j = Json::object();
    j["mime"] = ovra::toJson(mime);
    return j;
}

ProofLink ProofLink::fromJson(const Json &j) {
    ProofLink l;
    l.url = textOrEmpty(j, "url");
    // Without a mime the link counts as a JPEG, so isPdf answers false.
    l.mime = strictOptionalText(j, "mime").value_or(QStringLiteral("image/jpeg"));
    return l;
}

TransferAccountTotal TransferAccountTotal::fromJson(const Json &j) {
    TransferAccountTotal t;
    // Bank and last four stay optional here, so a total that names no bank can be told from one
    // stored under kOtherBankName.
    t.bankName = optionalText(j, "bank_name");
    t.last4 = optionalText(j, "last4");
    t.count = integer(j, "count", 0);
    t.totalMinor = integer(j, "total_minor", 0);
    return t;
}

TransferTotals TransferTotals::fromJson(const Json &j) {
    TransferTotals t;
    t.withProof = integer(j, "with_proof", 0);
    t.withoutProof = integer(j, "without_proof", 0);
    t.byAccount = recordList<TransferAccountTotal>(j, "by_account");
    return t;
}

AdoptableAccount AdoptableAccount::fromJson(const Json &j) {
    AdoptableAccount a;
    a.id = textOrEmpty(j, "id");
    a.name = textOrEmpty(j, "name");
    a.bankName = optionalText(j, "bank_name");
    const Json &kind = field(j, "kind");
    // The test keeps an unknown kind empty; passing a missing one to bankAccountKindFromWire would
    // turn it into savings. Text other than "checking" still becomes savings.
    if (kind.is_string()) a.kind = bankAccountKindFromWire(toQString(kind));
    (void)strictOptionalText(j, "currency_code");  // not kept, but a value of the wrong kind fails the reading
    return a;
}

std::optional<QString> proofMimeForName(const QString &name) {
    // The last dot counts: "scan.final.PDF" gives "pdf" and so application/pdf, while a plain
    // "pdf" without a dot has no extension and gives nothing.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == u"jpg" || extension == u"jpeg") return QStringLiteral("image/jpeg");
    if (extension == u"png") return QStringLiteral("image/png");
    if (extension == u"webp") return QStringLiteral("image/webp");
    if (extension == u"pdf") return QStringLiteral("application/pdf");
    return std::nullopt;
}

std::optional<BankAccount> resolveBankAccount(const std::vector<BankAccount> &accounts,
                                              const std::optional<QString> &chosenId) {
    if (accounts.empty()) return std::nullopt;
    // A chosen id that is no longer in the list is not an error; the search goes on to the default
    // account.
    if (chosenId) {
        for (const BankAccount &a : accounts) {
            if (a.id == *chosenId) return a;
        }
    }
    // If several accounts are marked as default, the first in list order wins.
    for (const BankAccount &a : accounts) {
        if (a.isDefault) return a;
    }
    // With two or more accounts and no default there is no basis for a choice, so the caller gets
    // nothing.
    if (accounts.size() == 1) return accounts.front();
    return std::nullopt;
}

QString last4Of(const QString &text) {
    QString kept;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits are kept, so separators do not use up places: "12-34 56"
        // becomes "123456" and then "3456".
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) kept += c;
    }
    return kept.size() <= 4 ? kept : kept.right(4);
}

// Tries a short form in parentheses first, then the initials of the words that matter, and last
// the dot.
QString bankMonogram(const std::optional<QString> &name) {
    static const QString kDot = QStringLiteral("·");
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return kDot;

    static const QRegularExpression firstParenthesised(QStringLiteral("\\(([^)]+)\\)"));
    const QRegularExpressionMatch match = firstParenthesised.match(trimmed);
    // A text of up to four characters counts as an abbreviation: "(APAP)" gives "AP". A longer one
    // such as "(Dominicano)" is ignored here and removed below.
    if (match.hasMatch() && match.captured(1).size() <= 4) return match.captured(1).left(2);

    static const QRegularExpression anyParenthesised(QStringLiteral("\\([^)]*\\)"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString rest = QString(trimmed).remove(anyParenthesised).trimmed();
    QStringList words;
    for (const QString &word : rest.split(blanks, Qt::SkipEmptyParts)) {
        const QString lower = word.toLower();
        // These words are common to many bank names and would make badges look alike; without them
        // "Banco Santa Cruz" leaves "Santa" and "Cruz", hence "SC".
        if (lower == u"banco" || lower == u"asociación" || lower == u"de" || lower == u"la") continue;
        words << word;
    }
    // A name made only of skipped words still gets a letter: "Banco" gives "B". The dot is left
    // for names that were nothing but parentheses.
    if (words.isEmpty()) return rest.isEmpty() ? kDot : firstCharacter(rest).toUpper();
    // A single word of up to three characters is shown whole, so "BHD" stays "BHD" while "Popular"
    // becomes "P".
    if (words.size() == 1) return words[0].size() <= 3 ? words[0].toUpper() : firstCharacter(words[0]).toUpper();
    return (firstCharacter(words[0]) + firstCharacter(words[1])).toUpper();
}

// The comparison is case-sensitive, so "BANRESERVAS" gets no logo. One of the assets is an SVG, so
// whatever draws them must handle both formats.
std::optional<QString> bankLogoAsset(const std::optional<QString> &name) {
    if (!name) return std::nullopt;
    if (*name == u"Banco Popular") return QStringLiteral("assets/banks/popular.png");
    if (*name == u"Banreservas") return QStringLiteral("assets/banks/banreservas.png");
    if (*name == u"BHD") return QStringLiteral("assets/banks/bhd.png");
    if (*name == u"Mio") return QStringLiteral("assets/banks/mio.png");
    if (*name == u"Qik") return QStringLiteral("assets/banks/qik.svg");
    return std::nullopt;
}

}  // namespace ovra
