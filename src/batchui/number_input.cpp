#include "batchui/number_input.h"

#include <algorithm>

#include "engine/convert.h"

namespace zq::batchui {
namespace {

// A text being typed that may still become a number: digits of either
// width with grouping commas or blanks, at least one of them not plain
// ASCII (plain digits are judged by the field as they are).
bool MayBecomeNumber(const QString& text) {
    bool wide = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'0' && u <= u'9') || u == u',' || u == u' ';
        const bool other = (u >= u'０' && u <= u'９') || u == u'、' || u == u'，' || u == u'　';
        if (!ascii && !other) return false;
        wide = wide || other;
    }
    return wide;
}

bool AllDigits(const QString& text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Replaces input with its normalised form, keeping the cursor at the same
// place counted from the end.
void Rewrite(QString& input, int& pos, const QString& normalized) {
    const qsizetype fromEnd = input.size() - pos;
    input = normalized;
    pos = static_cast<int>(std::max<qsizetype>(0, normalized.size() - fromEnd));
}

}  // namespace

QString NormalizedNumber(const QString& text) {
    return QString::fromStdString(NormalizeNumberText(text.toStdString()));
}

NumberSpinBox::NumberSpinBox(QWidget* parent) : QSpinBox(parent) {}

QValidator::State NumberSpinBox::validate(QString& input, int& pos) const {
    const QString normalized = NormalizedNumber(input);
    if (normalized != input) {
        QString ascii = normalized;
        int asciiPos = pos;
        if (QSpinBox::validate(ascii, asciiPos) == QValidator::Acceptable) {
            Rewrite(input, pos, normalized);
            return QValidator::Acceptable;
        }
    }
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid) return state;
    return MayBecomeNumber(input) ? QValidator::Intermediate : QValidator::Invalid;
}

int NumberSpinBox::valueFromText(const QString& text) const {
    return QSpinBox::valueFromText(NormalizedNumber(text));
}

DigitsValidator::DigitsValidator(int maxDigits, QObject* parent)
    : QValidator(parent), maxDigits_(maxDigits) {}

QValidator::State DigitsValidator::validate(QString& input, int& pos) const {
    const QString normalized = NormalizedNumber(input);
    if (AllDigits(normalized)) {
        if (normalized.size() > maxDigits_) return Invalid;
        Rewrite(input, pos, normalized);
        return Acceptable;  // empty too: the field's owner fills it in
    }
    return MayBecomeNumber(input) ? Intermediate : Invalid;
}

void DigitsValidator::fixup(QString& input) const {
    input = NormalizedNumber(input);
}

}  // namespace zq::batchui
