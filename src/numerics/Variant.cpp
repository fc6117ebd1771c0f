/*
 * Names, converts, compares and adds tagged values. Conversions and comparison start from kind(),
 * which turns the position of the held alternative into a name, and a value that does not fit a
 * conversion throws std::invalid_argument. An array sits behind a shared pointer to const, so
 * copies of a value share its elements and none can change them for another.
 */
#include "numerics/Variant.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

Variant::Variant(VariantArray array) : value_(std::make_shared<const VariantArray>(std::move(array))) {}

Variant Variant::Null()
{
    Variant v;
    v.value_ = NullTag{};
    return v;
}

Variant::Kind Variant::kind() const
{
    // The numbers follow the order of the alternatives in value_, so a change of that order must
    // be made here too.
    switch (value_.index()) {
    case 0: return Kind::Empty;
    case 1: return Kind::Null;
    case 2: return Kind::Number;
    case 3: return Kind::Text;
    default: return Kind::Array;
    }
}

double Variant::toDouble() const
{
    switch (kind()) {
    case Kind::Empty: return 0.0;
    case Kind::Number: return std::get<double>(value_);
    case Kind::Text: {
        const std::string& text = std::get<std::string>(value_);
        const char* begin = text.c_str();
        char* end = nullptr;
        const double value = std::strtod(begin, &end);
        // Trailing blanks are passed over, so "12 " reads as 12, while "12x" stops at the x and
        // throws.
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (end == begin || *end != '\0')
            throw std::invalid_argument("Type mismatch: \"" + text + "\" is not a number");
        return value;
    }
    case Kind::Null: throw std::invalid_argument("Invalid use of Null");
    case Kind::Array: break;
    }
    throw std::invalid_argument("Type mismatch: an array is not a number");
}

std::string Variant::toText() const
{
    switch (kind()) {
    case Kind::Empty:
    case Kind::Null: return {};
    case Kind::Number: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", std::get<double>(value_));
        return buffer;
    }
    case Kind::Text: return std::get<std::string>(value_);
    case Kind::Array: break;
    }
    throw std::invalid_argument("Type mismatch: an array has no text form");
}

const VariantArray& Variant::array() const
{
    if (!isArray())
        throw std::invalid_argument("Type mismatch: the value is not an array");
    return *std::get<std::shared_ptr<const VariantArray>>(value_);
}

bool Variant::operator==(const Variant& other) const
{
    if (kind() != other.kind())
        return false;
    // The variant's own comparison would compare two array pointers by address, so equal arrays
    // built separately would differ.
    if (isArray())
        return array() == other.array();
    return value_ == other.value_;
}

Variant AddVariants(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return Variant::Null();
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    // The texts "2" and "3" give "23", but the number 2 and the text "3" give 5.
    if (a.isText() && b.isText())
        return Variant(a.toText() + b.toText());
    return Variant(a.toDouble() + b.toDouble());
}

VariantArray MakeVariantArray(int lo, std::initializer_list<double> values)
{
    // With lo = 1 and three values the bounds are 1 and 3.
    VariantArray result(lo, lo + static_cast<int>(values.size()) - 1);
    int i = lo;
    for (double v : values)
        result(i++) = Variant(v);
    return result;
}
