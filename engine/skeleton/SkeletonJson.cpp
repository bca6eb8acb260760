// JSON skeleton reader. Every field is type-checked before use; a fault anywhere throws a
// local error that readSkeletonData turns into a message, so a bad file never leaves
// half-built data behind.
#include <cmath>
#include <cstdio>
#include <new>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Anything beyond this is a broken file rather than a character.
constexpr double kMaxMagnitude = 1e6;

struct ReadError {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw ReadError{message}; }

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

float number(const Json& obj, const char* key, float fallback, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_number()) fail(where + ": " + key + " must be a number");
    double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) fail(where + ": " + key + " is out of range");
    return static_cast<float>(d);
}

std::string text(const Json& obj, const char* key, const std::string& fallback, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_string()) fail(where + ": " + key + " must be a string");
    return v->get<std::string>();
}

const Json& object(const Json& v, const std::string& where) {
    if (!v.is_object()) fail(where + " must be an object");
    return v;
}

const Json& array(const Json& v, const std::string& where) {
    if (!v.is_array()) fail(where + " must be an array");
    return v;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color4F color(const std::string& hex, const std::string& where) {
    if (hex.size() != 8) fail(where + ": colour " + inQuotes(hex) + " is not RRGGBBAA");
    float c[4];
    for (int i = 0; i < 4; ++i) {
        int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) fail(where + ": colour " + inQuotes(hex) + " is not RRGGBBAA");
        c[i] = (hi * 16 + lo) / 255.f;
    }
    return {c[0], c[1], c[2], c[3]};
}

} // namespace

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& jsonText) {
    _error.clear();
    try {
        if (!std::isfinite(_scale) || _scale <= 0 || _scale > 1000) fail("scale must be above 0");
        if (!_atlas) fail("no atlas");
        Json root = Json::parse(jsonText, nullptr, false);
        if (root.is_discarded()) fail("not valid JSON");
        object(root, "the skeleton file");
        const float scale = _scale;
        auto data = std::make_unique<SkeletonData>();

        if (const Json* sk = member(root, "skeleton"); sk && !sk->is_null()) {
            object(*sk, "skeleton");
            data->_name = text(*sk, "name", "", "skeleton");
            data->_width = number(*sk, "width", 0, "skeleton") * scale;
            data->_height = number(*sk, "height", 0, "skeleton") * scale;
        }

        // Bones: parents before children, one root first.
        const Json* bones = member(root, "bones");
        if (!bones) fail("no bones");
        array(*bones, "bones");
        if (bones->empty()) fail("no bones");
        for (const Json& b : *bones) {
            std::string where = "bone " + std::to_string(data->_bones.size());
            object(b, where);
            BoneData bd;
            bd.index = static_cast<int>(data->_bones.size());
            bd.name = text(b, "name", "", where);
            if (bd.name.empty()) fail(where + " has no name");
            where = "bone " + inQuotes(bd.name);
            if (data->findBoneIndex(bd.name) >= 0) fail(where + " is listed twice");
            std::string parent = text(b, "parent", "", where);
            if (parent.empty()) {
                if (bd.index != 0) fail(where + " has no parent (only the first bone is the root)");
            } else {
                if (bd.index == 0) fail(where + " is the root and cannot have a parent");
                bd.parent = data->findBoneIndex(parent);
                if (bd.parent < 0) fail(where + ": parent bone not found: " + parent);
            }
            bd.x = number(b, "x", 0, where) * scale;
            bd.y = number(b, "y", 0, where) * scale;
            bd.rotation = number(b, "rotation", 0, where);
            bd.scaleX = number(b, "scaleX", 1, where);
            bd.scaleY = number(b, "scaleY", 1, where);
            bd.length = number(b, "length", 0, where) * scale;
            data->_bones.push_back(bd);
        }

        // Slots, in drawing order.
        if (const Json* slots = member(root, "slots"); slots && !slots->is_null()) {
            array(*slots, "slots");
            for (const Json& s : *slots) {
                std::string where = "slot " + std::to_string(data->_slots.size());
                object(s, where);
                SlotData sd;
                sd.index = static_cast<int>(data->_slots.size());
                sd.name = text(s, "name", "", where);
                if (sd.name.empty()) fail(where + " has no name");
                where = "slot " + inQuotes(sd.name);
                if (data->findSlotIndex(sd.name) >= 0) fail(where + " is listed twice");
                std::string bone = text(s, "bone", "", where);
                sd.bone = data->findBoneIndex(bone);
                if (sd.bone < 0) fail(where + ": bone not found: " + bone);
                sd.color = color(text(s, "color", "ffffffff", where), where);
                sd.attachment = text(s, "attachment", "", where);
                data->_slots.push_back(sd);
            }
        }

        // The default skin's region attachments.
        if (const Json* skins = member(root, "skins"); skins && !skins->is_null()) {
            object(*skins, "skins");
            if (const Json* def = member(*skins, "default"); def && !def->is_null()) {
                object(*def, "skins.default");
                for (auto it = def->begin(); it != def->end(); ++it) {
                    int slot = data->findSlotIndex(it.key());
                    if (slot < 0) fail("skins.default: slot not found: " + it.key());
                    SlotData& sd = data->_slots[slot];
                    object(it.value(), "skins.default." + it.key());
                    for (auto a = it.value().begin(); a != it.value().end(); ++a) {
                        std::string where = "attachment " + inQuotes(a.key()) + " of slot " + inQuotes(sd.name);
                        object(a.value(), where);
                        const Json& aj = a.value();
                        std::string type = text(aj, "type", "region", where);
                        if (type != "region") fail(where + ": unsupported attachment type " + inQuotes(type));
                        RegionAttachment ra;
                        ra.name = a.key();
                        ra.regionName = text(aj, "name", a.key(), where);
                        ra.region = _atlas->findRegion(ra.regionName);
                        if (!ra.region) fail(where + ": region not found in atlas: " + ra.regionName);
                        ra.page = &_atlas->getPages()[ra.region->page];
                        ra.x = number(aj, "x", 0, where) * scale;
                        ra.y = number(aj, "y", 0, where) * scale;
                        ra.rotation = number(aj, "rotation", 0, where);
                        ra.scaleX = number(aj, "scaleX", 1, where);
                        ra.scaleY = number(aj, "scaleY", 1, where);
                        // Without a size the picture keeps its pixel size.
                        ra.width = number(aj, "width", static_cast<float>(ra.region->pictureWidth()), where) * scale;
                        ra.height = number(aj, "height", static_cast<float>(ra.region->pictureHeight()), where) * scale;
                        if (ra.width < 0 || ra.height < 0) fail(where + ": negative size");
                        sd.attachments.push_back(ra);
                    }
                }
            }
        }
        for (const SlotData& sd : data->_slots)
            if (!sd.attachment.empty() && !sd.findAttachment(sd.attachment))
                fail("slot " + inQuotes(sd.name) + ": setup attachment not found in skin: " + sd.attachment);

        // Animations.
        if (const Json* anims = member(root, "animations"); anims && !anims->is_null()) {
            object(*anims, "animations");
            for (auto it = anims->begin(); it != anims->end(); ++it) {
                SkeletonAnimation anim;
                anim._name = it.key();
                std::string awhere = "animation " + inQuotes(anim._name);
                object(it.value(), awhere);
                float duration = 0;

                // Keys in time order; returns the timeline's keys array, checked.
                auto readKeys = [&](const Json& keys, const std::string& where, Timeline& tl, auto&& readValue) {
                    array(keys, where);
                    float last = 0;
                    for (size_t k = 0; k < keys.size(); ++k) {
                        std::string kwhere = where + " key " + std::to_string(k);
                        const Json& key = object(keys[k], kwhere);
                        float t = number(key, "time", 0, kwhere);
                        if (t < 0) fail(kwhere + ": negative time");
                        if (k > 0 && t < last) fail(kwhere + ": time goes backwards");
                        last = t;
                        tl.times.push_back(t);
                        std::string curve = "linear";
                        if (const Json* c = member(key, "curve"); c && !c->is_null()) {
                            if (!c->is_string()) fail(kwhere + ": curve must be \"stepped\" or \"linear\"");
                            curve = c->get<std::string>();
                            if (curve != "stepped" && curve != "linear")
                                fail(kwhere + ": curve must be \"stepped\" or \"linear\"");
                        }
                        tl.stepped.push_back(curve == "stepped");
                        tl.values.push_back({0, 0, 0, 0});
                        readValue(key, kwhere, tl);
                    }
                    if (!tl.times.empty()) duration = std::max(duration, tl.times.back());
                };

                if (const Json* bones = member(it.value(), "bones"); bones && !bones->is_null()) {
                    object(*bones, awhere + ".bones");
                    for (auto b = bones->begin(); b != bones->end(); ++b) {
                        int bone = data->findBoneIndex(b.key());
                        if (bone < 0) fail(awhere + ": bone not found: " + b.key());
                        object(b.value(), awhere + " bone " + inQuotes(b.key()));
                        for (auto t = b.value().begin(); t != b.value().end(); ++t) {
                            std::string where = awhere + " bone " + inQuotes(b.key()) + " " + t.key();
                            Timeline tl;
                            tl.target = bone;
                            if (t.key() == "rotate") {
                                tl.type = Timeline::Type::Rotate;
                                readKeys(t.value(), where, tl, [](const Json& k, const std::string& w, Timeline& l) {
                                    l.values.back()[0] = number(k, "angle", 0, w);
                                });
                            } else if (t.key() == "translate" || t.key() == "scale") {
                                bool isScale = t.key() == "scale";
                                tl.type = isScale ? Timeline::Type::Scale : Timeline::Type::Translate;
                                float def = isScale ? 1.f : 0.f, mul = isScale ? 1.f : scale;
                                readKeys(t.value(), where, tl, [def, mul](const Json& k, const std::string& w, Timeline& l) {
                                    l.values.back()[0] = number(k, "x", def, w) * mul;
                                    l.values.back()[1] = number(k, "y", def, w) * mul;
                                });
                            } else {
                                fail(awhere + " bone " + inQuotes(b.key()) + ": unknown timeline " + inQuotes(t.key()));
                            }
                            if (!tl.times.empty()) anim._timelines.push_back(std::move(tl));
                        }
                    }
                }
                if (const Json* slots = member(it.value(), "slots"); slots && !slots->is_null()) {
                    object(*slots, awhere + ".slots");
                    for (auto s = slots->begin(); s != slots->end(); ++s) {
                        int slot = data->findSlotIndex(s.key());
                        if (slot < 0) fail(awhere + ": slot not found: " + s.key());
                        const SlotData& sd = data->_slots[slot];
                        object(s.value(), awhere + " slot " + inQuotes(s.key()));
                        for (auto t = s.value().begin(); t != s.value().end(); ++t) {
                            std::string where = awhere + " slot " + inQuotes(s.key()) + " " + t.key();
                            Timeline tl;
                            tl.target = slot;
                            if (t.key() == "color") {
                                tl.type = Timeline::Type::Color;
                                readKeys(t.value(), where, tl, [](const Json& k, const std::string& w, Timeline& l) {
                                    const Json* c = member(k, "color");
                                    if (!c || !c->is_string()) fail(w + ": color must be an RRGGBBAA string");
                                    Color4F col = color(c->get<std::string>(), w);
                                    l.values.back() = {col.r, col.g, col.b, col.a};
                                });
                            } else if (t.key() == "attachment") {
                                tl.type = Timeline::Type::Attachment;
                                readKeys(t.value(), where, tl, [&sd](const Json& k, const std::string& w, Timeline& l) {
                                    std::string name = text(k, "name", "", w);
                                    if (!name.empty() && !sd.findAttachment(name))
                                        fail(w + ": attachment not found in skin: " + name);
                                    l.names.push_back(name);
                                    l.stepped.back() = true;
                                });
                            } else {
                                fail(awhere + " slot " + inQuotes(s.key()) + ": unknown timeline " + inQuotes(t.key()));
                            }
                            if (!tl.times.empty()) anim._timelines.push_back(std::move(tl));
                        }
                    }
                }
                anim._duration = duration;
                data->_animations.push_back(std::move(anim));
            }
        }
        return data;
    } catch (const ReadError& e) {
        _error = e.message;
    } catch (const std::bad_alloc&) {
        _error = "out of memory";
    } catch (const std::exception& e) {
        _error = e.what();
    }
    return nullptr;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& file) {
    _error.clear();
    auto contents = FileUtils::getInstance().getStringFromFile(file);
    if (!contents) return nullptr;
    auto data = readSkeletonData(*contents);
    if (!data) _error = file + ": " + _error;
    else data->_file = file;
    return data;
}

std::unique_ptr<SkeletonData> loadSkeletonData(const std::string& jsonFile, const std::string& atlasFile,
                                               float scale) {
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) {
        // Once for the file as it is now (a file rewritten is a new fault).
        if (firstReport("atlas " + atlasFile + " " + FileUtils::getInstance().fileIdentity(atlasFile)))
            logAssert("Error reading atlas file.");
        return nullptr;
    }
    SkeletonJson json(atlas.get());
    json.setScale(scale);
    std::unique_ptr<SkeletonData> data = json.readSkeletonDataFile(jsonFile);
    if (!data) {
        const std::string why = json.getError().empty() ? "Error reading skeleton data file." : json.getError();
        if (firstReport("skeleton " + jsonFile + " " + FileUtils::getInstance().fileIdentity(jsonFile) + ": " + why))
            logAssert(why.c_str());
        return nullptr;
    }
    data->adoptAtlas(std::move(atlas));
    return data;
}

} // namespace engine
