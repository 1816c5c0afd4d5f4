#pragma once
// Number fields that take a number as a player types it: full-width digits
// from a Japanese input method ("２０００"), digit grouping with "," "、"
// "，" or a blank ("100,000", "１００，０００"), blanks around it. What is
// typed is rewritten in plain digits as soon as it reads as a number; until
// then the field holds what was typed, so that a number can be typed one
// character at a time.

#include <QSpinBox>
#include <QValidator>

namespace zq::batchui {

class NumberSpinBox : public QSpinBox {
    Q_OBJECT

  public:
    explicit NumberSpinBox(QWidget* parent);

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};

// Whole numbers of up to `maxDigits` digits, as a QLineEdit's validator.
class DigitsValidator : public QValidator {
    Q_OBJECT

  public:
    DigitsValidator(int maxDigits, QObject* parent);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    int maxDigits_;
};

// The typed text in the ASCII form the parsers read (engine/convert.h).
QString NormalizedNumber(const QString& text);

}  // namespace zq::batchui
