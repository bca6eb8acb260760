/*
 * Implements a tagged value that owns its nested arrays and maps, so copying one copies the whole
 * tree beneath it. The type tag decides which field counts; the conversions and the comparison
 * switch on it. A Vector or Map tag goes with a non-null pointer, which construction, moves and
 * the mutable container getters preserve and operator== relies on. Dictionary wraps one such map
 * in a reference-counted object.
 */
#include "engine/base/Value.h"

#include <cstdlib>

#include "engine/base/FileUtils.h"

namespace engine {

Value::Value(ValueVector v) : _type(Type::Vector), _vector(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : _type(Type::Map), _map(new ValueMap(std::move(v))) {}

Value Value::data(std::vector<uint8_t> bytes) {
    Value v;
    v._type = Type::Data;
    v._bytes = std::move(bytes);
    return v;
}

Value Value::date(std::string iso8601) {
    Value v;
    v._type = Type::Date;
    v._string = std::move(iso8601);
    return v;
}

Value::Value(const Value& o)
    : _type(o._type), _bool(o._bool), _int(o._int), _real(o._real), _string(o._string), _bytes(o._bytes),
      _vector(o._vector ? new ValueVector(*o._vector) : nullptr), _map(o._map ? new ValueMap(*o._map) : nullptr) {}

Value::Value(Value&& o) noexcept
    : _type(o._type), _bool(o._bool), _int(o._int), _real(o._real), _string(std::move(o._string)),
      _bytes(std::move(o._bytes)), _vector(o._vector), _map(o._map) {
    // The source gives up its pointers, or both destructors would delete the same containers; its
    // tag becomes None because a Vector tag with a null pointer would break operator==.
    o._vector = nullptr;
    o._map = nullptr;
    o._type = Type::None;
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is made before anything is deleted, so v = v.asValueVector()[0] works although
        // the element dies with the old vector.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        delete _vector;
        delete _map;
        _type = o._type;
        _bool = o._bool;
        _int = o._int;
        _real = o._real;
        _string = std::move(o._string);
        _bytes = std::move(o._bytes);
        _vector = o._vector;
        _map = o._map;
        o._vector = nullptr;
        o._map = nullptr;
        o._type = Type::None;
    }
    return *this;
}

Value::~Value() {
    delete _vector;
    delete _map;
}

bool Value::asBool() const {
    switch (_type) {
    case Type::Boolean: return _bool;
    case Type::Integer: return _int != 0;
    case Type::Real: return _real != 0.0;
    // Exact, case-sensitive matches only: "2" is false here, though asInt64 reads it as 2.
    case Type::String: return _string == "true" || _string == "YES" || _string == "1";
    default: return false;
    }
}

int64_t Value::asInt64() const {
    switch (_type) {
    case Type::Boolean: return _bool ? 1 : 0;
    case Type::Integer: return _int;
    case Type::Real: return static_cast<int64_t>(_real);
    // Reads the leading digits and ignores the rest: "12px" gives 12, "1.9" gives 1 and "true"
    // gives 0.
    case Type::String: return std::strtoll(_string.c_str(), nullptr, 10);
    default: return 0;
    }
}

int Value::asInt() const { return static_cast<int>(asInt64()); }

double Value::asDouble() const {
    switch (_type) {
    case Type::Boolean: return _bool ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(_int);
    case Type::Real: return _real;
    case Type::String: return std::strtod(_string.c_str(), nullptr);
    default: return 0.0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

std::string Value::asString() const {
    switch (_type) {
    case Type::Boolean: return _bool ? "true" : "false";
    case Type::Integer: return std::to_string(_int);
    case Type::Real: {
        char buf[64];
        // Six significant digits are kept: 0.5 gives "0.5", 1234567.0 gives "1.23457e+06".
        std::snprintf(buf, sizeof buf, "%g", _real);
        return buf;
    }
    case Type::String:
    case Type::Date: return _string;
    default: return "";
    }
}

const std::string& Value::asStringRef() const {
    static const std::string empty;
    return (_type == Type::String || _type == Type::Date) ? _string : empty;
}

const ValueVector& Value::asValueVector() const {
    static const ValueVector empty;
    return _vector ? *_vector : empty;
}
const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return _map ? *_map : empty;
}
ValueVector& Value::asValueVector() {
    // A value of another type is replaced by an empty vector and loses what it held, so even
    // reading through a non-const Value can change it.
    if (!_vector) { *this = Value(ValueVector{}); }
    return *_vector;
}
ValueMap& Value::asValueMap() {
    if (!_map) { *this = Value(ValueMap{}); }
    return *_map;
}

bool Value::operator==(const Value& o) const {
    // No conversion here: Integer 1 and Real 1.0 differ.
    if (_type != o._type) return false;
    switch (_type) {
    case Type::None: return true;
    case Type::Boolean: return _bool == o._bool;
    case Type::Integer: return _int == o._int;
    case Type::Real: return _real == o._real;
    case Type::String:
    case Type::Date: return _string == o._string;
    case Type::Data: return _bytes == o._bytes;
    case Type::Vector: return *_vector == *o._vector;
    case Type::Map: return *_map == *o._map;
    }
    return false;
}

Dictionary* Dictionary::create() {
    auto* d = new Dictionary();
    d->autorelease();
    return d;
}

Dictionary* Dictionary::createWithContentsOfFile(const std::string& filename) {
    Dictionary* d = create();
    // An empty map from the reader still leaves a usable Dictionary, so callers check count(), not
    // null.
    d->_map = FileUtils::getInstance().getValueMapFromFile(filename);
    return d;
}

const Value* Dictionary::objectForKey(const std::string& key) const {
    auto it = _map.find(key);
    // Points into the map, so it holds only until that entry is erased or the map is replaced or
    // destroyed.
    return it == _map.end() ? nullptr : &it->second;
}

} // namespace engine
