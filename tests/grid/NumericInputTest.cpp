// Conversion of typed text and the validators with their messages.
#include "common/InputControls.h"
#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "core/MessageService.h"

#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {
// Sets the user's locale for one test.
class ScopedLocale {
public:
    // The body only sets the new default. The old one is already saved, since previous_ is built
    // before the body runs.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Guards in one scope are destroyed in reverse order, so they unwind properly: a German guard
    // made after an English one puts English back, and the English one then restores what was
    // there before the test.
    ~ScopedLocale() { QLocale::setDefault(previous_); }

private:
    // Relies on the default constructor of QLocale, which copies the current default locale.
    // Initialising it after the call to setDefault would save the new locale, and the change would
    // leak into later tests.
    QLocale previous_;
};

// The country is given with the language so that the separators do not depend on the machine: a
// point for decimals and a comma for groups here, the reverse for kGerman.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
} // namespace

// Failure is reported through the ok flag, with 0 as the value. A caller that ignores the flag
// cannot tell a refused text from a typed zero.
TEST(NumericInput, ConversionsReportFailureInsteadOfThrowing)
{
    ScopedLocale english(kEnglish);
    bool ok = false;
    // Empty text is a successful zero, while the single space in the list below is a failure.
    EXPECT_EQ(ConvertTextToSingle("", &ok), 0.0f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ConvertTextToSingle("2.5", &ok), 2.5f);
    EXPECT_TRUE(ok);
    for (const char* bad : {"abc", "-", ".", "1-2", "+-3", " "}) {
        EXPECT_EQ(ConvertTextToSingle(bad, &ok), 0.0f) << bad;
        EXPECT_FALSE(ok) << bad;
        EXPECT_EQ(ConvertTextToDouble(bad, &ok), 0.0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
    // The largest single is about 3.4e38, so 1e39 has to fail with 0 and must not come back as
    // infinity.
    EXPECT_EQ(ConvertTextToSingle("1e39", &ok), 0.0f); // beyond single precision
    EXPECT_FALSE(ok);
    // Integers round halves to the even neighbour and must fit their type.
    EXPECT_EQ(ConvertTextToInteger("2.5"), 2);
    // Together with 2.5 giving 2, this rules out both truncation, which would give 3 here, and
    // rounding halves up, which would give 3 there.
    EXPECT_EQ(ConvertTextToInteger("3.5"), 4);
    EXPECT_EQ(ConvertTextToInteger("-2.5"), -2);
    // 40000 is above 32767, the largest signed 16-bit value, so it fails as an Integer, while the
    // Long conversion below takes the same text.
    EXPECT_EQ(ConvertTextToInteger("40000", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ConvertTextToLong("40000", &ok), 40000);
    EXPECT_TRUE(ok);
    // An invalid variant and one holding a null string both count as zero, in line with empty
    // text.
    EXPECT_EQ(ConvertVariantToSingle(QVariant()), 0.0f);
    EXPECT_EQ(ConvertVariantToSingle(QVariant(QString())), 0.0f);
    EXPECT_EQ(ConvertVariantToSingle(QVariant(7.25)), 7.25f);
}

// The result is empty both for a text that converts normally and for one that is no number, so an
// empty result alone does not say that the text is bad. A value is present only when the number is
// too large, as an infinity with its sign, or too small, as 0.
TEST(NumericInput, NumbersBeyondSinglePrecisionAreToldFromTextsThatAreNoNumber)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        // A reference is enough because the rows name the constants above, which outlive the
        // array.
        const QLocale& locale;
        const char* text;
        std::optional<float> beyond;
    } cases[] = {
        // clang-format off
        {kEnglish, "1e308", infinity},      // a double, beyond single
        {kEnglish, "-3.5E39", -infinity},   // just beyond single
        {kEnglish, "1e400", infinity},      // beyond double too
        {kEnglish, "-1e400", -infinity},
        {kEnglish, "1e-400", 0.0f},         // below double
        {kGerman, "1,5e308", infinity},     // the user's decimal separator
        {kEnglish, "3.4e38", std::nullopt}, // a single: converted, nothing beyond
        {kEnglish, "abc", std::nullopt},
        {kEnglish, "1e", std::nullopt},
        {kEnglish, "1-2", std::nullopt},
        {kGerman, "1.5e308", std::nullopt}, // not a number where the separator is a comma
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made inside the loop, so each row's locale is undone before the next row sets its own.
        ScopedLocale locale(c.locale);
        // Compares optionals, so for 1e-400 a present 0 is required; an empty result would not
        // equal it.
        EXPECT_EQ(SingleBeyondRange(QString::fromLatin1(c.text)), c.beyond);
    }
}

// The decimals of the pattern are a minimum, and more are added until four figures show. With 3
// decimals -0.0023451 would read -0.002; its first figure is in the third decimal, so six decimals
// are needed, giving -0.002345.
TEST(NumericInput, ResultsKeepFourSignificantFigures)
{
    struct Case {
        const QLocale& locale;
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        // clang-format off
        {kEnglish, -0.0023451, 3, "-0.002345"}, // a slope in cm per day
        {kEnglish, 0.0000870, 3, "0.00008700"}, // its standard deviation
        {kEnglish, 12.3456, 3, "12.346"},       // enough figures: the pattern's decimals
        {kEnglish, 123456.7, 3, "123456.700"},
        {kEnglish, 0.5, 2, "0.5000"},
        {kEnglish, -9.99996, 2, "-10.00"},      // rounding carries into the next figure
        {kEnglish, 0.099996, 3, "0.1000"},
        {kEnglish, 0.0, 3, "0.000"},
        {kEnglish, 1.2345e-12, 3, "1.235E-12"}, // a row of zeros would hide it
        {kGerman, -0.0023451, 3, "-0,002345"},  // the user's separator
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedLocale locale(c.locale);
        // The number of decimals has to follow from the rounded value. -9.99996 starts in the
        // units and would get three decimals, but it rounds to 10, where two already make four
        // figures: -10.00, not -10.000.
        EXPECT_EQ(FormatSignificant(c.value, c.decimals), c.text);
    }
}

// IsNumericText looks at the characters, not at the number they form: "+-+" passes although it
// cannot be converted, and "1e5" fails although it is a number. Code that needs a value must still
// check the conversion.
TEST(NumericInput, CharacterTestAndLocaleSeparator)
{
    {
        ScopedLocale english(kEnglish);
        EXPECT_EQ(GetDecimalSeparator(), ".");
        struct Case {
            const char* text;
            bool passes;
        } cases[] = {{"+5", true},   {"-0.5", true},  {"12", true},   {"+-+", true}, {"", false},
                     {" 5", false},  {"1e5", false},  {"1,000", false}, {"1.2.3", false}, {"2,5", false}};
        for (const Case& c : cases)
            EXPECT_EQ(IsNumericText(c.text), c.passes) << c.text;
    }
    // The English guard ended with the block above, so this one holds for the rest of the test.
    ScopedLocale german(kGerman);
    EXPECT_EQ(GetDecimalSeparator(), ",");
    EXPECT_TRUE(IsNumericText("2,5"));
    EXPECT_FALSE(IsNumericText("2.5"));
    EXPECT_EQ(ConvertTextToSingle("2,5"), 2.5f);
    // The pattern is written with a comma for groups and a point for decimals in any locale; only
    // the result uses the user's separators.
    EXPECT_EQ(FormatNumber(1234.5, "#,##0.00"), "1.234,50");
}

// The rows pair each validator's accepted limits with values just past them, so limits are
// inclusive. Changing a limit or the wording of a message in a validator means changing its rows
// or its text here.
TEST(NumericInput, NamedValidatorsAcceptTheirBoundsAndRejectJustOutside)
{
    ScopedLocale english(kEnglish);
    using V = bool (*)(const QString&);
    struct Case {
        // A plain function pointer, so only validators that take a single text fit the table;
        // those with more arguments have tests of their own below.
        V validator;
        const char* text;
        bool passes;
        // For rows that pass, this only labels the output of a failed check, because no message
        // may appear.
        const char* message;
    };
    const char* const catchRep = "The input for catch representation is invalid. Please check input.";
    const char* const classSize = "The input for the class size is invalid. Please check input.";
    const char* const lwa = "The input for the 'a' coefficient of the length-weight relationship is invalid. Please check input.";
    const char* const lwb = "The input for the 'b' exponent of the length-weight relationship is invalid. Please check input.";
    const char* const sampleSize = "The input for the Sample Size is invalid. Please check input.";
    const char* const tc = "The input for the tc parameter is invalid. Please check input.";
    const char* const tmax = "The input for the Maximum age parameter tmax is invalid. Please check input.";
    // This message and the one for Ft spell out their limits, so text and limits have to change
    // together.
    const char* const m = "The input for the natural mortality coefficient (M) is invalid: it must be from 0.01 to 10. "
                          "Please check input.";
    const char* const ft = "The input for the terminal fishing mortality coefficient (Ft) is invalid: it must be from "
                           "0.00001 to 10. Please check input.";
    const char* const loo = "The input for the asymptotic length (Loo) is invalid. Please check input.";
    const char* const mk = "The input for the M/K ratio is invalid. Please check input.";
    const char* const l50 = "The input for the L50 50% Retention length parameter is invalid. Please check input.";
    const char* const k = "The input for the VBGF growth constant (K) is invalid. Please check input.";
    const char* const t0 = "The input for the t0 parameter is invalid. Please check input.";
    const char* const wp = "The input for the seasonalised VBGF winter point (WP) parameter is invalid. Please check input.";
    const char* const c = "The input for the seasonalised VBGF amplitude of oscillation (C) parameter is invalid. Please check input.";
    // The sample size past the limit is a whole 1000000000 larger because singles near 1e12 lie
    // 65536 apart: one more than the limit would be the same number in single precision. Near the
    // end, "1e2" would be 100, well within the limits of tc, and is refused for its exponent.
    const Case cases[] = {
        {ValidateCatchRepresentation, "0", true, catchRep}, {ValidateCatchRepresentation, "99", true, catchRep},
        {ValidateCatchRepresentation, "99.5", false, catchRep}, {ValidateCatchRepresentation, "-1", false, catchRep},
        {ValidateClassSize, "0.25", true, classSize}, {ValidateClassSize, "10", true, classSize},
        {ValidateClassSize, "0.2", false, classSize}, {ValidateClassSize, "10.01", false, classSize},
        {ValidateLWa, "0.0000001", true, lwa}, {ValidateLWa, "1", true, lwa}, {ValidateLWa, "0", false, lwa},
        {ValidateLWa, "1.0001", false, lwa},
        {ValidateLWb, "2.5", true, lwb}, {ValidateLWb, "3.5", true, lwb}, {ValidateLWb, "2.49", false, lwb},
        {ValidateLWb, "3.51", false, lwb},
        {ValidateSampleSize, "1", true, sampleSize}, {ValidateSampleSize, "1000000000000", true, sampleSize},
        {ValidateSampleSize, "0.9", false, sampleSize}, {ValidateSampleSize, "1001000000000", false, sampleSize},
        {ValidateTc, "0.1", true, tc}, {ValidateTc, "999", true, tc}, {ValidateTc, "0.09", false, tc},
        {ValidateTc, "999.1", false, tc},
        {ValidateTmax, "0.1", true, tmax}, {ValidateTmax, "999", true, tmax}, {ValidateTmax, "1000", false, tmax},
        {ValidateM, "0.01", true, m}, {ValidateM, "10", true, m}, {ValidateM, "0.009", false, m},
        {ValidateM, "10.1", false, m},
        {ValidateFt, "0.00001", true, ft}, {ValidateFt, "10", true, ft}, {ValidateFt, "0.000009", false, ft},
        {ValidateLoo, "0.001", true, loo}, {ValidateLoo, "99999", true, loo}, {ValidateLoo, "100000", false, loo},
        {ValidateMK, "0.0001", true, mk}, {ValidateMK, "99", true, mk}, {ValidateMK, "99.01", false, mk},
        {ValidateL50, "0.001", true, l50}, {ValidateL50, "9999", true, l50}, {ValidateL50, "10000", false, l50},
        {ValidateK, "0.001", true, k}, {ValidateK, "10", true, k}, {ValidateK, "0.0009", false, k},
        {ValidateK, "12", false, k},
        {ValidateT0, "-20", true, t0}, {ValidateT0, "20", true, t0}, {ValidateT0, "-20.5", false, t0},
        {ValidateWP, "0", true, wp}, {ValidateWP, "1", true, wp}, {ValidateWP, "1.1", false, wp},
        {ValidateC, "0", true, c}, {ValidateC, "1", true, c}, {ValidateC, "-0.1", false, c},
        // Empty, non-numeric and another locale's separator fail with the validator's message.
        {ValidateLoo, "", false, loo}, {ValidateK, "0,5", false, k}, {ValidateM, "abc", false, m},
        {ValidateT0, "-", false, t0}, {ValidateTc, "1e2", false, tc}, {ValidateWP, "+-", false, wp},
    };
    for (const Case& x : cases) {
        // A new responder for each row starts with no messages, so the counts below belong to this
        // row alone.
        ScopedScriptedResponder responder;
        EXPECT_EQ(x.validator(x.text), x.passes) << x.message << " / " << x.text;
        if (x.passes) {
            EXPECT_TRUE(responder->messages().empty()) << x.text;
        } else {
            // ASSERT rather than EXPECT, because the next lines read element 0, which does not
            // exist if nothing was reported. A failure here ends the test and skips the remaining
            // rows.
            ASSERT_EQ(responder->messages().size(), 1u) << x.text;
            EXPECT_EQ(responder->messages()[0].text, x.message);
            EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(responder->messages()[0].buttons, MsgButtons::OK);
        }
    }
}

TEST(NumericInput, ValidatorsFollowTheUserLocale)
{
    ScopedLocale german(kGerman);
    ScopedScriptedResponder responder;
    EXPECT_TRUE(ValidateK("0,5"));
    // 0.5 is within the limits of K, so the refusal comes from the point, which is not the German
    // decimal separator.
    EXPECT_FALSE(ValidateK("0.5"));
    EXPECT_TRUE(ValidateClassSize("0,25"));
    // One message for three calls: the two accepted texts raised none.
    EXPECT_EQ(responder->messages().size(), 1u);
}

TEST(NumericInput, IntegerValidatorAndWholeNumbers)
{
    ScopedLocale english(kEnglish);
    ScopedScriptedResponder responder;
    const QString msg = "month";
    EXPECT_TRUE(ValidateIntegerText("3", 1, 12, msg));
    EXPECT_FALSE(ValidateIntegerText("3.5", 1, 12, msg));
    EXPECT_FALSE(ValidateIntegerText("0", 1, 12, msg));
    // Singles near 3 are about 0.00000024 apart, so the extra 0.00000001 is lost and the value
    // counts as whole.
    EXPECT_TRUE(ValidateIntegerText("3.00000001", 1, 12, msg)); // exactly 3 as a single
    EXPECT_EQ(responder->messages().size(), 2u);
    EXPECT_TRUE(IsWholeNumber(5.0f));
    EXPECT_FALSE(IsWholeNumber(5.001f));
    EXPECT_EQ(ClampSingle(150, 0.0001f, 99), 99.0f);
    EXPECT_TRUE(IsInRangeDouble(1, 1, 2));
    // Null, an empty string, the text "0" and the number 0 all count as having no value, so this
    // check cannot tell a typed zero from a blank.
    EXPECT_FALSE(HasValue(QVariant()));
    EXPECT_FALSE(HasValue(QString()));
    EXPECT_FALSE(HasValue(QString("0")));
    EXPECT_FALSE(HasValue(0.0));
    EXPECT_TRUE(HasValue(QString("x")));
    EXPECT_TRUE(HasValue(QString("2")));
}

// Each refused call adds exactly one message, which the counts at the ends of the blocks rely on:
// the user is told of the first problem only.
TEST(NumericInput, GroupedValidatorsStopAtTheFirstFailure)
{
    ScopedLocale english(kEnglish);
    {
        ScopedScriptedResponder r;
        // 12 is above 10, the largest K accepted in the table of limits.
        EXPECT_FALSE(ValidateShepherdInputs("50", "100", "0.1", "12"));
        ASSERT_EQ(r->messages().size(), 1u);
        EXPECT_TRUE(r->lastText().contains("(K)"));
    }
    {
        ScopedScriptedResponder r;
        const std::int32_t flags[5] = {1, 1, 0, 0, 0};
        // The last three flags are 0, and a blank or "NotSet" passes there. A t0 that is filled in
        // is still checked: the 25 below lies outside -20 to 20 and is refused.
        EXPECT_TRUE(ValidateGrowthInputs(flags, "100", "0.5", "", "NotSet", "0.5"));
        EXPECT_FALSE(ValidateGrowthInputs(flags, "100", "0.5", "25", "", ""));
        EXPECT_TRUE(r->lastText().contains("t0"));
        // With its flag set, a blank Loo is refused, and no message about another input follows.
        EXPECT_FALSE(ValidateGrowthInputs(flags, "", "0.5", "", "", ""));
        EXPECT_TRUE(r->lastText().contains("(Loo)"));
        EXPECT_EQ(r->messages().size(), 2u);
    }
    {
        ScopedScriptedResponder r;
        // The third text is the 50% length and the fourth the 75% length. Equal lengths pass; 40
        // against 30 does not.
        EXPECT_TRUE(ValidateSelectionInputs("100", "1.5", "30", "30", "Curves"));
        EXPECT_FALSE(ValidateSelectionInputs("100", "1.5", "40", "30", "Curves"));
        EXPECT_EQ(r->lastText(), "The 75% retention length must be equal or larger than the 50% retention length. "
                                 "Please correct input.");
        EXPECT_EQ(r->messages().back().title, "Curves");
        EXPECT_FALSE(ValidateSelectionInputs("100", "1.5", "30", "100", "Curves"));
        EXPECT_EQ(r->lastText(), "The 75% retention length can not be larger than Loo. Please correct input.");
        EXPECT_EQ(r->messages().back().icon, MsgIcon::None);
        EXPECT_EQ(r->messages().back().title, "Curves");
        // 10000 is beyond Loo as well, but the check of the limits, which end at 9999, comes
        // before the comparison with Loo and decides the message.
        EXPECT_FALSE(ValidateSelectionInputs("100", "1.5", "30", "10000", "Curves"));
        EXPECT_TRUE(r->lastText().contains("L50 50% Retention"));
    }
    {
        ScopedScriptedResponder r;
        EXPECT_TRUE(ValidateLengthCohortInputs("50", "0.01", "3", "0.2", "0.5", "100", "0.5", "2.5"));
        // Only the last text differs from the accepted call, so the message must come from it.
        EXPECT_FALSE(ValidateLengthCohortInputs("50", "0.01", "3", "0.2", "0.5", "100", "0.5", "100"));
        EXPECT_EQ(r->lastText(),
                  "The input for the number of classes in the plus-group is invalid. Please check input.");
    }
}

TEST(NumericInput, TextBoxHelpers)
{
    ScopedLocale english(kEnglish);
    ScopedScriptedResponder r;
    QLineEdit box;
    box.setText("150");
    // A number outside the limits is corrected silently: 150 becomes 99, is written back with the
    // pattern as 99.000, and the call succeeds.
    EXPECT_TRUE(ClampTextBoxNumber(&box, 0.0001f, 99, "0.000"));
    EXPECT_EQ(box.text(), "99.000");
    EXPECT_TRUE(r->messages().empty());
    // Letters, and a lone sign that passes the character test: one refusal
    // each, titled with the window whose handler asks.
    const ScopedRefusalTitle named(QStringLiteral("Plot"));
    for (const char* text : {"abc", "-"}) {
        // Removes the message of the previous round, so that the count of one holds for each text.
        r->clear();
        box.setText(text);
        EXPECT_FALSE(ClampTextBoxNumber(&box, 0.0001f, 99, "0.000"));
        // Refused text stays in the box unchanged, so the user can correct it.
        EXPECT_EQ(box.text(), text);
        ASSERT_EQ(r->messages().size(), 1u) << text;
        EXPECT_EQ(r->lastText(), "Invalid number.");
        EXPECT_EQ(r->messages()[0].title, "Plot");
    }
    box.setText("x");
    EXPECT_FALSE(IsTextBoxNumeric(&box, 0, "silent"));
    // The one message is left over from the "-" round of the loop; the call above added none.
    EXPECT_EQ(r->messages().size(), 1u);
    box.setText("-"); // passes the character test, is no number
    // The limits -5 to 5 include 0, the value a failed conversion gives, so a check of the limits
    // alone would let the lone sign through.
    EXPECT_FALSE(ValidateTextBoxNumber(&box, -5, 5, "range"));
    EXPECT_EQ(r->lastText(), "range");

    WarnNonNegativeSlope();
    EXPECT_EQ(r->lastText(), "Slope is positive or zero. Please reselect samples.");
    // This warning has its own title, even though the refusal title "Plot" is still in force here.
    EXPECT_EQ(r->messages().back().title, "Invalid Action");

    QRadioButton a, b, c;
    // With no button checked the result is 0, the same as for the first button, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(GetSelectedOptionIndex({&a, &b, &c}), 0);
    c.setChecked(true);
    EXPECT_EQ(GetSelectedOptionIndex({&a, &b, &c}), 2);
}

TEST(NumericInput, FormatPatterns)
{
    ScopedLocale english(kEnglish);
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {{5, "0#", "05"},       {2003, "0#", "2003"},        {12.5, "#0.0", "12.5"},
                 {0.25, "#0.0", "0.3"}, {3, "0.000", "3.000"},       {1234567.891, "#,##0.00", "1,234,567.89"},
                 {-2.5, "0.0", "-2.5"}, {-0.01, "0.0", "0.0"},       {7, "00", "07"}};
    // A 0 in the pattern forces a digit there and to its right, so 5 with "0#" gives 05. The half
    // in 0.25 rounds away from zero to 0.3, unlike the integer conversions, which go to the even
    // neighbour. A negative value that rounds to zero loses its sign: -0.01 shows as 0.0.
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.pattern;
}

TEST(NumericInput, SingleValuesAreWrittenAsTheUserWroteThem)
{
    ScopedLocale english(kEnglish);
    // The text must read back as the same float and be the shortest such:
    // checked against the float itself, not against a typed-out expectation.
    for (const float v : {13.5f, 0.1f, 0.01f, 2.5e-7f, 1234567.0f, -0.3f, 1.0e30f, 0.0f}) {
        const QString text = SingleToText(v);
        // toFloat reads the C locale whatever the default is, so this check needs the English
        // guard; a decimal comma would make it fail.
        EXPECT_EQ(text.toFloat(), v) << text.toStdString();
        // Nine significant digits are enough to bring back any single, so a text longer than that
        // form cannot be the shortest.
        EXPECT_LE(text.size(), QString::number(static_cast<double>(v), 'g', 9).size()) << text.toStdString();
    }
    // A single stored as a double (13.499999642372131) shows as written.
    EXPECT_EQ(SingleToText(static_cast<float>(13.499999642372131)), "13.5");
    EXPECT_EQ(NumberToText(static_cast<double>(13.5f)), "13.5");
    // Widened to a double, 0.3f is about 0.300000012; the text must stop at the digits that
    // identify the single.
    EXPECT_EQ(SingleToText(0.3f), "0.3");
    ScopedLocale german(kGerman);
    EXPECT_EQ(SingleToText(0.3f), "0,3");
}
