/*
 * Turns text in the user's number format into numbers and back, and checks input texts against
 * fixed ranges. NumberReader does the reading for every text conversion, and a failure comes back
 * as 0 with ok false, so callers that must tell a real 0 from a failure have to look at ok.
 * NumberWriter writes values for editing, while NumberPattern formats them to a pattern of digits.
 * The validators go through checkNumber, which shows one message on a refusal; the combined ones
 * stop at the first refusal, so their order decides which message the user sees.
 */
#include "common/NumericInput.h"

#include "common/BoxOnShow.h"
#include "core/MessageService.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {
// Leaves group separators out of written numbers, because IsNumericText refuses any text that
// contains them: 1234.5 must come out as "1234.5", not "1,234.5", to be accepted when it is read
// back from a box.
QLocale userLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Parses the whole text as a number in the user's format; an empty text is 0.
bool parseDouble(const QString& text, double& out)
{
    bool ok = false;
    out = NumberReader().toDouble(text, &ok);
    return ok;
}

// Rounds first and tests the range afterwards, so the cast at the end cannot overflow. In the
// default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4. For 16 bits
// 32767.4 gives 32767, but 32767.5 rounds to 32768 and is refused. A refused text gives 0.
template <class Int>
Int convertRounded(const QString& text, bool* ok)
{
    double value = 0;
    bool good = parseDouble(text, value);
    double rounded = 0;
    if (good) {
        rounded = std::nearbyint(value);
        good = rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
               rounded <= static_cast<double>(std::numeric_limits<Int>::max());
    }
    if (ok)
        *ok = good;
    return good ? static_cast<Int>(rounded) : Int(0);
}

void failWith(const QString& message) { ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation); }

// Applies the tests in order, each only if the ones before it passed, and shows the message once
// at the end. The character test comes first because the conversion alone would take an empty text
// as 0 and accept an exponent; here both are refused.
bool checkNumber(const QString& text, float minimum, float maximum, const QString& message, bool whole)
{
    bool ok = IsNumericText(text);
    float value = 0;
    if (ok)
        value = ConvertTextToSingle(text, &ok);
    if (ok && whole)
        ok = IsWholeNumber(value);
    // Compared in single precision, like the bounds: a typed 0.1 becomes 0.1f and meets a minimum
    // of 0.1f exactly, whereas the double 0.1 lies just below that float and would be refused.
    if (ok)
        ok = IsInRangeSingle(value, minimum, maximum);
    if (!ok)
        failWith(message);
    return ok;
}

QString invalidInput(const char* what)
{
    return QStringLiteral("The input for %1 is invalid. Please check input.").arg(QLatin1String(what));
}

// The same message with the range the input must lie in.
QString invalidInput(const char* what, float minimum, float maximum)
{
    // Plain decimals, as the user types them ("0.00001", not "1e-05").
    const auto number = [](float v) {
        // 0.00001f prints as "0.000010" and is trimmed to "0.00001"; 10 prints as "10.000000" and
        // loses its zeros, then the point. The trimming stops at the point, so the zero of 10
        // stays. Six decimals are the limit: a bound of 0.0000001 would read as 0.
        QString text = QString::number(static_cast<double>(v), 'f', 6);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    };
    return QStringLiteral("The input for %1 is invalid: it must be from %2 to %3. Please check input.")
        .arg(QLatin1String(what), number(minimum), number(maximum));
}

// A number box checked against [minimum, maximum], its message naming the range.
bool checkRange(const QString& text, float minimum, float maximum, const char* what)
{
    return ValidateNumberText(text, minimum, maximum, invalidInput(what, minimum, maximum));
}
} // namespace

// ------------------------------------------------------------- conversions

NumberReader::NumberReader()
{
    const QString point = locale_.decimalPoint();
    // A separator longer than one character leaves this null, which turns off the direct reading
    // in parse and sends every text to the locale.
    point_ = point.size() == 1 ? point.at(0) : QChar();
}

// Returns false for a text that is no finite number and leaves out at 0 then; an empty text
// succeeds with 0.
bool NumberReader::parse(const QString& text, double& out) const
{
    out = 0;
    if (text.isEmpty())
        return true;
    // Plain texts (digits, a leading minus, one decimal separator) are read
    // directly; every other form goes to the locale's parser. Both round correctly.
    const qsizetype n = text.size();
    // The length limit keeps every index inside the buffer. The user's separator is replaced by
    // '.', the only one from_chars knows.
    if (n < 64 && !point_.isNull()) {
        char buffer[64];
        bool plain = true;
        bool digits = false;
        for (qsizetype i = 0; i < n && plain; ++i) {
            const QChar ch = text.at(i);
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
                buffer[i] = static_cast<char>(ch.unicode());
                digits = true;
            } else if (ch == point_) {
                buffer[i] = '.';
            } else if (ch == QLatin1Char('-') && i == 0) {
                buffer[i] = '-';
            } else {
                plain = false;
            }
        }
        // Anything doubtful falls through to the locale instead of failing here. In "1.2.3"
        // from_chars stops at the second point, so end is not the end of the text; a lone "-" has
        // no digits; a leading plus is not plain.
        if (plain && digits) {
            double value = 0;
            const auto [end, ec] = std::from_chars(buffer, buffer + n, value);
            if (ec == std::errc() && end == buffer + n && std::isfinite(value)) {
                out = value;
                return true;
            }
        }
    }
    bool ok = false;
    const double value = locale_.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

double NumberReader::toDouble(const QString& text, bool* ok) const
{
    double value = 0;
    const bool good = parse(text, value);
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

float NumberReader::toSingle(const QString& text, bool* ok) const
{
    double value = 0;
    bool good = parse(text, value);
    // Tested before the cast, since a double beyond the float range cannot be converted safely:
    // 1e39 is refused, the largest float being about 3.4e38. A value too small for a float is not
    // refused and becomes 0.
    if (good && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        good = false;
    if (ok)
        *ok = good;
    return good ? static_cast<float>(value) : 0.0f;
}

double ConvertTextToDouble(const QString& text, bool* ok) { return NumberReader().toDouble(text, ok); }

float ConvertTextToSingle(const QString& text, bool* ok) { return NumberReader().toSingle(text, ok); }

std::int16_t ConvertTextToInteger(const QString& text, bool* ok) { return convertRounded<std::int16_t>(text, ok); }

std::int32_t ConvertTextToLong(const QString& text, bool* ok) { return convertRounded<std::int32_t>(text, ok); }

// Explains why ConvertTextToSingle refused a text. No value means that it was not refused or is
// not a number at all; an infinity means too large, with the sign typed; 0 means too close to zero
// even for a double. So "1e39" gives infinity, "-1e400" minus infinity and "1e-400" 0.
std::optional<float> SingleBeyondRange(const QString& text)
{
    bool ok = false;
    ConvertTextToSingle(text, &ok);
    if (ok)
        return std::nullopt;
    // A number in the user's format: digits with one decimal separator and an
    // optional exponent (group separators are not written in such numbers).
    const QLocale locale;
    // Escaped because a plain '.' in the pattern would match any character, so that "1x5" would
    // pass as a number. The pattern takes "5", "5.", ".5" and "1.5e-3".
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    static const QString kPattern = QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$");
    const QString trimmed = text.trimmed();
    if (!QRegularExpression(kPattern.arg(point)).match(trimmed).hasMatch())
        return std::nullopt;
    const bool negative = trimmed.startsWith(QLatin1Char('-'));
    const double value = locale.toDouble(trimmed, &ok);
    // The locale's reader gives +/-infinity beyond double and 0 below it;
    // a value it reads is beyond single precision, since that refused it.
    if (!ok && value == 0)
        return 0.0f;
    const float infinity = std::numeric_limits<float>::infinity();
    return negative ? -infinity : infinity;
}

// Adds the reason to a failed reading. A number too small for a double counts as Number with the
// value 0; for OutOfRange and NotNumber value is 0 as well, so only the result tells them apart.
TypedSingle ReadTypedSingle(const QString& text, float& value)
{
    bool ok = false;
    value = ConvertTextToSingle(text, &ok);
    if (ok)
        return TypedSingle::Number;
    const std::optional<float> beyond = SingleBeyondRange(text);
    if (!beyond)
        return TypedSingle::NotNumber;
    if (!std::isfinite(*beyond))
        return TypedSingle::OutOfRange;
    value = *beyond;
    return TypedSingle::Number;
}

// A null or invalid variant is 0 and counts as read. Numeric types are converted directly, without
// a detour through text; everything else is read as text in the user's format, and only there can
// ok become false.
float ConvertVariantToSingle(const QVariant& value, bool* ok)
{
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return 0.0f;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return static_cast<float>(value.toDouble());
    default: return ConvertTextToSingle(value.toString(), ok);
    }
}

NumberWriter::NumberWriter() : locale_(userLocale())
{
    // QString::number writes the digits 0 to 9, so the shortcut in text holds only for a locale
    // that uses the same ones.
    plainDigits_ = locale_.zeroDigit() == QLatin1String("0");
}

// Writes the shortest digits that read back as the same double: plain decimals from 0.000001 up to
// 1e15, the exponent form outside that. The first test also catches negative zero, which would
// otherwise show a minus.
QString NumberWriter::text(double value) const
{
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // Whole numbers, the common case of frequencies, need no locale.
    if (plainDigits_ && value > 0 && magnitude < 1e15 && value == std::floor(value))
        return QString::number(static_cast<qint64>(value));
    // Negative whole numbers come here too, so that the locale supplies their minus sign.
    if (magnitude >= 1e-6 && magnitude < 1e15)
        return locale_.toString(value, 'f', QLocale::FloatingPointShortest);
    return locale_.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString NumberToText(double value) { return NumberWriter().text(value); }

// Widening a float directly would show its rounding error: 0.1f is 0.10000000149011612 as a
// double. The detour through the shortest decimal of the float, "0.1", gives the text "0.1".
QString SingleToText(float value)
{
    if (!std::isfinite(value))
        return NumberToText(static_cast<double>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The shortest decimal of the float, read as a double, is that decimal.
    double shortest = value;
    std::from_chars(buffer, result.ptr, shortest);
    return NumberToText(shortest);
}

namespace {
// |value| with exactly the given decimals, rounded half away from zero on
// its shortest decimal form: 1.95 with one decimal is 2.0, as written, though
// the nearest double lies just below 1.95.
QString RoundedDigits(double value, int decimals)
{
    // Large enough for fixed notation of any finite double: the largest has 309 digits before the
    // point, and the smallest need fewer than 330 characters.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (ec != std::errc())
        return QString::number(std::fabs(value), 'f', decimals);
    std::string digits(buffer, end);
    const std::size_t point = digits.find('.');
    std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    // Looks at the first dropped digit only, which is enough for rounding half away from zero. It
    // must be read before the resize below cuts that digit off; the resize also pads short
    // fractions with zeros.
    const bool roundUp =
        static_cast<int>(fraction.size()) > decimals && fraction[static_cast<std::size_t>(decimals)] >= '5';
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    if (roundUp) {
        // Carry through the kept digits, fraction first, then the whole part.
        std::string all = whole + fraction;
        // For 9.96 with one decimal the kept digits are "99" and the dropped one is 6. Both nines
        // become 0, i runs out below 0 and a 1 goes in front: "100", split again from the right
        // into "10" and "0", giving "10.0".
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<std::size_t>(i)] == '9')
            all[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0)
            ++all[static_cast<std::size_t>(i)];
        else
            all.insert(all.begin(), '1');
        whole = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(all.size() - fraction.size());
    }
    std::string text = whole;
    if (decimals > 0)
        text += '.' + fraction;
    return QString::fromStdString(text);
}
} // namespace

// Reads the pattern once, so that format can be used for many values. "#,##0.0#" gives one
// required integer digit, at least one and at most two decimals, and grouping. Other characters
// are ignored.
NumberPattern::NumberPattern(const QString& pattern, const QLocale& locale)
{
    const int point = static_cast<int>(pattern.indexOf(QLatin1Char('.')));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    // Required integer digits: the placeholders from the first '0' onwards.
    bool seenZero = false;
    for (QChar ch : intPart) {
        if (ch == QLatin1Char('0'))
            seenZero = true;
        if (seenZero && (ch == QLatin1Char('0') || ch == QLatin1Char('#')))
            ++required_;
    }
    for (QChar ch : fracPart) {
        if (ch == QLatin1Char('0')) {
            ++maxDecimals_;
            // A '0' makes every decimal place up to it required, including a '#' before it: "0.#0"
            // always shows two decimals.
            minDecimals_ = maxDecimals_;
        } else if (ch == QLatin1Char('#')) {
            ++maxDecimals_;
        }
    }
    // A comma anywhere in the integer part turns on grouping by threes; its position does not
    // matter. Without one group_ stays empty, which format takes as no grouping.
    if (intPart.contains(QLatin1Char(',')))
        group_ = locale.groupSeparator();
    decimalPoint_ = locale.decimalPoint();
    negativeSign_ = locale.negativeSign();
}

// With "#,##0.0#" and English separators, 1234.5 becomes "1234.50", loses the optional zero, is
// grouped to "1,234" and ends as "1,234.5". Infinities and NaN skip the pattern, as they have no
// digits to arrange.
QString NumberPattern::format(double value) const
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Digits in the C locale first, then the locale's separators.
    const QString digits = RoundedDigits(value, maxDecimals_);
    QString whole = digits;
    QString fraction;
    const int dot = static_cast<int>(digits.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    while (fraction.size() > minDecimals_ && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Without a required integer digit the lone zero goes: 0.5 in "#.0" is ".5".
    if (whole == QLatin1String("0") && required_ == 0)
        whole.clear();
    // Padding comes before grouping, so the added zeros are grouped as well: 7 in "0,000" gives
    // "0007" and then "0,007". The grouping runs from right to left, so an inserted separator does
    // not shift the places still to come.
    while (whole.size() < required_)
        whole.prepend(QLatin1Char('0'));
    if (!group_.isEmpty())
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, group_);
    QString result = whole;
    if (!fraction.isEmpty())
        result += decimalPoint_ + fraction;
    // Judged on the rounded digits, not on the value: -0.04 with one decimal is "0.0" and gets no
    // minus sign.
    const bool isZero = !std::any_of(digits.begin(), digits.end(),
                                     [](QChar ch) { return ch.isDigit() && ch != QLatin1Char('0'); });
    if (value < 0 && !isZero)
        result.prepend(negativeSign_);
    return result;
}

QString FormatNumber(double value, const QString& pattern, const QLocale& locale)
{
    return NumberPattern(pattern, locale).format(value);
}

// ------------------------------------------------------------------- tests

QString GetDecimalSeparator() { return FormatNumber(0.1, QStringLiteral("0.0")).mid(1, 1); }

// Tests only the characters and that there is at most one separator, not their order: "1-2" passes
// here and is refused by the conversion, so a caller needs both, as in checkNumber. Spaces, group
// separators and exponents are refused.
bool IsNumericText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QString separator = GetDecimalSeparator();
    const QString allowed = separator + QStringLiteral("0123456789-+");
    int separators = 0;
    for (QChar ch : text) {
        if (!allowed.contains(ch))
            return false;
        if (ch == separator.at(0) && ++separators > 1)
            return false;
    }
    return true;
}

// Allows for a tiny rounding error: 0.99999994, the float just below 1, is 0.00000006 away and
// passes; 1.0000001, the one just above, is 0.00000012 away and does not.
bool IsWholeNumber(float x)
{
    const double difference = static_cast<double>(x) - std::nearbyint(static_cast<double>(x));
    return static_cast<float>(std::fabs(difference)) <= 1e-7f;
}

// Both bounds belong to the range. A NaN fails either comparison and so is outside.
bool IsInRangeSingle(float x, float minimum, float maximum) { return minimum <= x && x <= maximum; }

bool IsInRangeDouble(double x, double minimum, double maximum) { return minimum <= x && x <= maximum; }

// Expects minimum not above maximum. A NaN passes both tests and is returned as it is.
float ClampSingle(float x, float minimum, float maximum)
{
    if (x < minimum)
        return minimum;
    if (x > maximum)
        return maximum;
    return x;
}

// Zero counts as no value, whether it is a number or a text such as "0" or "0.0"; a text that is
// not a number, such as "abc", counts as one.
bool HasValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // Strings are kept out of this branch because QVariant would read them with a decimal point,
    // not with the user's separator.
    if (value.typeId() != QMetaType::QString && value.canConvert<double>()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return d != 0;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double d = ConvertTextToDouble(text, &ok);
    return ok ? d != 0 : true;
}

// -------------------------------------------------------------- validators

bool ValidateNumberText(const QString& text, float minimum, float maximum, const QString& message)
{
    return checkNumber(text, minimum, maximum, message, false);
}

bool ValidateIntegerText(const QString& text, float minimum, float maximum, const QString& message)
{
    return checkNumber(text, minimum, maximum, message, true);
}

bool ValidateCatchRepresentation(const QString& text)
{
    return ValidateNumberText(text, 0.0f, 99.0f, invalidInput("catch representation"));
}
bool ValidateClassSize(const QString& text)
{
    return ValidateNumberText(text, 0.25f, 10.0f, invalidInput("the class size"));
}
bool ValidateLWa(const QString& text)
{
    return ValidateNumberText(text, 1e-7f, 1.0f, invalidInput("the 'a' coefficient of the length-weight relationship"));
}
bool ValidateLWb(const QString& text)
{
    return ValidateNumberText(text, 2.5f, 3.5f, invalidInput("the 'b' exponent of the length-weight relationship"));
}
bool ValidateSampleSize(const QString& text)
{
    return ValidateNumberText(text, 1.0f, 1e12f, invalidInput("the Sample Size"));
}
bool ValidateTc(const QString& text) { return ValidateNumberText(text, 0.1f, 999.0f, invalidInput("the tc parameter")); }
bool ValidateTmax(const QString& text)
{
    return ValidateNumberText(text, 0.1f, 999.0f, invalidInput("the Maximum age parameter tmax"));
}
bool ValidateM(const QString& text)
{
    return checkRange(text, 0.01f, 10.0f, "the natural mortality coefficient (M)");
}
bool ValidateFt(const QString& text)
{
    return checkRange(text, 1e-5f, 10.0f, "the terminal fishing mortality coefficient (Ft)");
}
bool ValidateLoo(const QString& text)
{
    return ValidateNumberText(text, 0.001f, 99999.0f, invalidInput("the asymptotic length (Loo)"));
}
bool ValidateMK(const QString& text) { return ValidateNumberText(text, 1e-4f, 99.0f, invalidInput("the M/K ratio")); }
bool ValidateL50(const QString& text)
{
    return ValidateNumberText(text, 0.001f, 9999.0f, invalidInput("the L50 50% Retention length parameter"));
}
bool ValidateK(const QString& text)
{
    return ValidateNumberText(text, 0.001f, 10.0f, invalidInput("the VBGF growth constant (K)"));
}
bool ValidateT0(const QString& text) { return ValidateNumberText(text, -20.0f, 20.0f, invalidInput("the t0 parameter")); }
bool ValidateWP(const QString& text)
{
    return ValidateNumberText(text, 0.0f, 1.0f, invalidInput("the seasonalised VBGF winter point (WP) parameter"));
}
bool ValidateC(const QString& text)
{
    return ValidateNumberText(text, 0.0f, 1.0f,
                              invalidInput("the seasonalised VBGF amplitude of oscillation (C) parameter"));
}

// Each text is held to its own range; the low and high ends are not compared with each other.
bool ValidateShepherdInputs(const QString& looLow, const QString& looHigh, const QString& kLow, const QString& kHigh)
{
    return ValidateLoo(looLow) && ValidateLoo(looHigh) && ValidateK(kLow) && ValidateK(kHigh);
}

bool ValidateLengthCohortInputs(const QString& catchRepresentation, const QString& a, const QString& b,
                                const QString& m, const QString& ft, const QString& loo, const QString& k,
                                const QString& plusGroupClasses)
{
    // The && chain stops at the first refusal, so the user gets one message at a time, in the
    // order written here.
    return ValidateCatchRepresentation(catchRepresentation) && ValidateLWa(a) && ValidateLWb(b) && ValidateM(m) &&
           ValidateFt(ft) && ValidateLoo(loo) && ValidateK(k) &&
           ValidateNumberText(plusGroupClasses, 0.0f, 99.0f, invalidInput("the number of classes in the plus-group"));
}

namespace {
// Loo, K, t0, WP, C in turn; a box given for a quantity is shown with its message.
bool ValidateGrowthTexts(const std::int32_t (&mandatory)[5], const std::array<QString, 5>& texts,
                         const std::array<QLineEdit*, 5>& boxes)
{
    using Validator = bool (*)(const QString&);
    // The order must match that of mandatory, texts and boxes, since one index serves all four.
    const Validator validators[5] = {ValidateLoo, ValidateK, ValidateT0, ValidateWP, ValidateC};
    for (std::size_t i = 0; i < 5; ++i) {
        const QString& text = texts[i];
        // A mandatory quantity is checked even when empty, and the empty text is then refused with
        // a message. An optional one is skipped when it is empty or "NotSet", but checked like the
        // others once something is typed.
        const bool run = mandatory[i] != 0 || (!text.isEmpty() && text != QLatin1String("NotSet"));
        if (!run)
            continue;
        // Has to outlive the validator call below, which opens the message; it ends with each turn
        // of the loop. It stays empty for callers that pass texts only.
        std::optional<BoxShownOnMessage> shown;
        if (boxes[i] != nullptr)
            shown.emplace(*boxes[i]);
        if (!validators[i](text))
            return false;
    }
    return true;
}
} // namespace

bool ValidateGrowthInputs(const std::int32_t (&mandatory)[5], const QString& loo, const QString& k, const QString& t0,
                          const QString& wp, const QString& c)
{
    return ValidateGrowthTexts(mandatory, {loo, k, t0, wp, c}, {});
}

bool ValidateGrowthInputs(const std::int32_t (&mandatory)[5], const std::array<QLineEdit*, 5>& boxes)
{
    std::array<QString, 5> texts;
    // All five boxes must exist here, although the shared check accepts missing ones.
    for (std::size_t i = 0; i < 5; ++i)
        texts[i] = boxes[i]->text();
    return ValidateGrowthTexts(mandatory, texts, boxes);
}

namespace {
// Checks the four ranges first and compares the lengths afterwards. The && order matters: the
// comparisons convert the texts without looking at ok, which is sound only because each text has
// passed its own check by then. The window argument goes only to the two comparison messages.
bool ValidateSelectionTexts(const std::array<QString, 4>& texts, const std::array<QLineEdit*, 4>& boxes,
                            const QString& window)
{
    const QString& loo = texts[0];
    const QString& mk = texts[1];
    const QString& l50 = texts[2];
    const QString& l75 = texts[3];
    // One check, with the box it refuses on show while its message is read.
    const auto check = [&boxes](std::size_t box, auto&& passes) {
        std::optional<BoxShownOnMessage> shown;
        if (boxes[box] != nullptr)
            shown.emplace(*boxes[box]);
        return passes();
    };
    return check(0, [&] { return ValidateLoo(loo); }) && check(1, [&] { return ValidateMK(mk); }) &&
           check(2, [&] { return ValidateL50(l50); }) &&
           // The 75 % retention length is held to the L50 range and reported with its message.
           check(3, [&] { return ValidateL50(l75); }) && check(3, [&] {
               // Equal lengths pass here, while the comparison with Loo below is strict: 20 and 20
               // are accepted, but 40 with a Loo of 40 is refused.
               if (ConvertTextToSingle(l50) <= ConvertTextToSingle(l75))
                   return true;
               ShowMessage(QStringLiteral("The 75% retention length must be equal or larger than the 50% retention "
                                          "length. Please correct input."),
                           MsgButtons::OK, MsgIcon::None, window);
               return false;
           }) &&
           check(3, [&] {
               if (ConvertTextToSingle(l75) < ConvertTextToSingle(loo))
                   return true;
               ShowMessage(QStringLiteral("The 75% retention length can not be larger than Loo. Please correct input."),
                           MsgButtons::OK, MsgIcon::None, window);
               return false;
           });
}
} // namespace

bool ValidateSelectionInputs(const QString& loo, const QString& mk, const QString& l50, const QString& l75,
                             const QString& window)
{
    return ValidateSelectionTexts({loo, mk, l50, l75}, {}, window);
}

bool ValidateSelectionInputs(const std::array<QLineEdit*, 4>& boxes, const QString& window)
{
    return ValidateSelectionTexts({boxes[0]->text(), boxes[1]->text(), boxes[2]->text(), boxes[3]->text()}, boxes,
                                  window);
}

// Only shows the message; testing the slope and stopping the work are up to the caller.
void WarnNonNegativeSlope()
{
    ShowMessage(QStringLiteral("Slope is positive or zero. Please reselect samples."), MsgButtons::OK,
                MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
}
