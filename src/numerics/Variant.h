#pragma once
// A tagged value: empty, null, a number, a text or an array of tagged values.
// The array helpers take tagged arrays where their callers mix numbers read from
// grids with texts and gaps; only what those helpers need is offered here.
#include "numerics/BoundedArray.h"

#include <memory>
#include <string>
#include <variant>

class Variant;
using VariantArray = Array1<Variant>;

class Variant {
public:
    enum class Kind { Empty, Null, Number, Text, Array };

    Variant() = default;
    Variant(double value) : value_(value) {}
    Variant(int value) : value_(static_cast<double>(value)) {}
    Variant(const char* text) : value_(std::string(text)) {}
    Variant(std::string text) : value_(std::move(text)) {}
    Variant(VariantArray array);
    static Variant Null();

    Kind kind() const;
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }
    bool isArray() const { return kind() == Kind::Array; }

    // Number of an empty value is 0; a text must read as a number. A null, an
    // array or a text that is no number throws std::invalid_argument.
    double toDouble() const;
    // Text form: a number with up to 15 significant digits, empty and null as "".
    std::string toText() const;
    // The elements of an array value; throws std::invalid_argument otherwise.
    const VariantArray& array() const;

    bool operator==(const Variant& other) const;

private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    std::variant<std::monostate, NullTag, double, std::string, std::shared_ptr<const VariantArray>> value_;
};

// Addition of two tagged values: null absorbs, empty counts as nothing, two
// texts are joined, anything else adds as numbers.
Variant AddVariants(const Variant& a, const Variant& b);

// Builds a tagged array with lower bound lo from numbers.
VariantArray MakeVariantArray(int lo, std::initializer_list<double> values);
