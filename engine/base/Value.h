// A tree of plain values, as read from property lists: dictionaries, arrays, strings,
// integers, reals, booleans, data and dates.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { None, Boolean, Integer, Real, String, Data, Date, Vector, Map };

    Value() = default;
    explicit Value(bool v) : _type(Type::Boolean), _bool(v) {}
    explicit Value(int v) : _type(Type::Integer), _int(v) {}
    explicit Value(int64_t v) : _type(Type::Integer), _int(v) {}
    explicit Value(double v) : _type(Type::Real), _real(v) {}
    explicit Value(const char* v) : _type(Type::String), _string(v ? v : "") {}
    explicit Value(std::string v) : _type(Type::String), _string(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    static Value data(std::vector<uint8_t> bytes);
    // Dates keep their ISO 8601 text ("2026-01-01T00:00:00Z").
    static Value date(std::string iso8601);

    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::None; }

    // Conversions never fail: numbers, booleans and numeric strings convert into each
    // other; anything else gives false, 0, 0.0 or "".
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // The text of a string (or date) value, kept inside the value; "" for other types.
    const std::string& asStringRef() const;

    // Empty containers for values of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    const std::vector<uint8_t>& asData() const { return _bytes; }

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type _type = Type::None;
    bool _bool = false;
    int64_t _int = 0;
    double _real = 0;
    std::string _string;
    std::vector<uint8_t> _bytes;
    ValueVector* _vector = nullptr;
    ValueMap* _map = nullptr;
};

// A dictionary that scenes can hold by reference, retained for as long as it is needed.
class Dictionary : public Ref {
public:
    static Dictionary* create();
    // The root dictionary of a property-list file; an empty dictionary when the file is
    // missing or malformed (the reader logs why).
    static Dictionary* createWithContentsOfFile(const std::string& filename);

    ValueMap& map() { return _map; }
    const ValueMap& map() const { return _map; }
    // Null when the key is absent.
    const Value* objectForKey(const std::string& key) const;
    size_t count() const { return _map.size(); }

private:
    ValueMap _map;
};

} // namespace engine
