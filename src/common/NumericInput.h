#pragma once
// Conversion of typed text to numbers under the user's regional number
// settings, the character test for numeric fields, range tests, and the
// validators that every analysis window runs before it computes.
//
// A conversion never throws: an empty text is 0; a text that is not a number
// in the user's format (or does not fit the target type) gives 0 and reports
// the failure through the optional ok flag. A validator that fails shows its
// own message (exclamation icon, OK button) and returns false.
#include <QLocale>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;

// ---- conversions

float ConvertTextToSingle(const QString& text, bool* ok = nullptr);
double ConvertTextToDouble(const QString& text, bool* ok = nullptr);
// Rounded to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
std::int16_t ConvertTextToInteger(const QString& text, bool* ok = nullptr);
std::int32_t ConvertTextToLong(const QString& text, bool* ok = nullptr);
// The same conversions for loops over many texts: the user's settings are
// looked up once, when the reader is made.
class NumberReader {
public:
    NumberReader();
    double toDouble(const QString& text, bool* ok = nullptr) const;
    float toSingle(const QString& text, bool* ok = nullptr) const;

private:
    bool parse(const QString& text, double& out) const;
    QLocale locale_;
    QChar point_;
};
// NumberToText for loops over many numbers.
class NumberWriter {
public:
    NumberWriter();
    QString text(double value) const;

private:
    QLocale locale_;
    bool plainDigits_ = true;
};

// A text that ConvertTextToSingle refuses although it is a number, one beyond
// the range of single precision: +/-infinity for a number too large ("1e308",
// "-1e400"), 0 for one too small ("1e-400"); no value for a text that is not
// a number ("abc", "1-2") or that converts. A box given such a number is told
// that it is out of range, not that it is no number.
std::optional<float> SingleBeyondRange(const QString& text);

// A typed number for a computation in single precision, for the message of a
// box that refuses it: Number (value set, 0 for a number below the range of
// single precision), NotNumber, or OutOfRange (a number beyond that range).
enum class TypedSingle { Number, NotNumber, OutOfRange };
TypedSingle ReadTypedSingle(const QString& text, float& value);

// 0 for an invalid (Null) value or one whose text is empty; numbers pass unchanged.
float ConvertVariantToSingle(const QVariant& value, bool* ok = nullptr);

// The shortest text that reads back as the same double, in the user's format
// without thousands separators ("2,5" where the separator is a comma).
QString NumberToText(double value);
// A single-precision value as the user would write it: the shortest decimal
// that reads back as the same float (13.5, not 13.499999642372131), in the
// format of NumberToText.
QString SingleToText(float value);
// Formats with a pattern of the kind the windows and graphs use: "0.000",
// "#0.0", "0#", "00", "0000", "#,##0.00". '0' is a required digit, '#' an
// optional one, a ',' in the integer part asks for thousands separators,
// '.' is the decimal point. The separators are those of the locale: the
// user's by default, QLocale::c() for a fixed point and comma (graph labels).
// A value that is not finite is written as QString::number writes it.
QString FormatNumber(double value, const QString& pattern, const QLocale& locale = QLocale());
// The same pattern for many numbers: read once, with the locale's separators
// looked up once (the user's locale answers each look-up under a lock that
// threads formatting side by side would take turns at).
class NumberPattern {
public:
    explicit NumberPattern(const QString& pattern, const QLocale& locale = QLocale());
    QString format(double value) const;

private:
    int required_ = 0;    // integer digits always written
    int minDecimals_ = 0; // decimals always written
    int maxDecimals_ = 0; // decimals at most
    QString group_;       // the thousands separator, empty when the pattern asks for none
    QString decimalPoint_, negativeSign_;
};

// ---- tests

// The user's decimal separator, one character.
QString GetDecimalSeparator();
// Character test of a numeric field: only digits, signs and at most one
// decimal separator; an empty text fails.
bool IsNumericText(const QString& text);
// True when |x - round(x)|, as a single, is at most 1e-7.
bool IsWholeNumber(float x);
bool IsInRangeSingle(float x, float minimum, float maximum);
bool IsInRangeDouble(double x, double minimum, double maximum);
float ClampSingle(float x, float minimum, float maximum);
// False for Null, an empty text and any value that reads as the number 0.
bool HasValue(const QVariant& value);

// ---- generic validators

// Character test, conversion to single, inclusive range.
bool ValidateNumberText(const QString& text, float minimum, float maximum, const QString& message);
// As ValidateNumberText with a whole-number test before the range.
bool ValidateIntegerText(const QString& text, float minimum, float maximum, const QString& message);

// ---- named validators (bounds inclusive)

bool ValidateCatchRepresentation(const QString& text); // 0 .. 99
bool ValidateClassSize(const QString& text);           // 0.25 .. 10
bool ValidateLWa(const QString& text);                 // 1e-7 .. 1
bool ValidateLWb(const QString& text);                 // 2.5 .. 3.5
bool ValidateSampleSize(const QString& text);          // 1 .. 1e12
bool ValidateTc(const QString& text);                  // 0.1 .. 999
bool ValidateTmax(const QString& text);                // 0.1 .. 999
bool ValidateM(const QString& text);                   // 0.01 .. 10
bool ValidateFt(const QString& text);                  // 1e-5 .. 10
bool ValidateLoo(const QString& text);                 // 0.001 .. 99999
bool ValidateMK(const QString& text);                  // 1e-4 .. 99
bool ValidateL50(const QString& text);                 // 0.001 .. 9999
bool ValidateK(const QString& text);                   // 0.001 .. 10
bool ValidateT0(const QString& text);                  // -20 .. 20
bool ValidateWP(const QString& text);                  // 0 .. 1
bool ValidateC(const QString& text);                   // 0 .. 1

// ---- grouped validators: the first failing check shows its message and ends the group

bool ValidateShepherdInputs(const QString& looLow, const QString& looHigh, const QString& kLow,
                            const QString& kHigh);
bool ValidateLengthCohortInputs(const QString& catchRepresentation, const QString& a, const QString& b,
                                const QString& m, const QString& ft, const QString& loo, const QString& k,
                                const QString& plusGroupClasses);
// flags: Loo, K, t0, WP, C; a quantity with flag 0 is checked only when its
// text is neither empty nor "NotSet".
bool ValidateGrowthInputs(const std::int32_t (&mandatory)[5], const QString& loo, const QString& k,
                          const QString& t0, const QString& wp, const QString& c);
// The same checks on the texts of the boxes Loo, K, t0, WP, C; the box refused
// is brought forward on its tab and given the focus while its message is read.
bool ValidateGrowthInputs(const std::int32_t (&mandatory)[5], const std::array<QLineEdit*, 5>& boxes);
// window: the name of the window that checks, which titles the plain
// refusals of L75 against L50 and Loo.
bool ValidateSelectionInputs(const QString& loo, const QString& mk, const QString& l50, const QString& l75,
                             const QString& window);
// The same checks on the texts of the boxes Loo, M/K, L50, L75, each refusal
// read with its box on show (the comparisons of L75 with L50 and Loo refuse L75).
bool ValidateSelectionInputs(const std::array<QLineEdit*, 4>& boxes, const QString& window);

// "Slope is positive or zero. Please reselect samples." (title "Invalid Action").
void WarnNonNegativeSlope();
