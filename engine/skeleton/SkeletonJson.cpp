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

// Not derived from std::exception, so readSkeletonData catches it in a clause of its own. All
// throws happen inside that function's try block, so it never reaches callers of the reader.
struct ReadError {
    std::string message;
};

// Never returns, so code after a failed check can rely on the check having passed.
[[noreturn]] void fail(const std::string& message) { throw ReadError{message}; }

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// Null means the key is absent. A key written with JSON null gives a pointer to a null value,
// which most callers treat as absent by testing is_null() themselves. The pointer leads into obj
// and lasts only as long as the document.
const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// An absent or null key gives the fallback, which is not range-checked; a value of the wrong type
// is an error and never falls back.
float number(const Json& obj, const char* key, float fallback, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_number()) fail(where + ": " + key + " must be a number");
    double d = v->get<double>();
    // Checked as a double, before narrowing to float. The limit itself passes, on either side of
    // zero, and anything beyond it fails.
    if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) fail(where + ": " + key + " is out of range");
    return static_cast<float>(d);
}

// Only an absent or null key gives the fallback. An empty string in the file is returned as it is,
// so callers that need a name test for empty themselves.
std::string text(const Json& obj, const char* key, const std::string& fallback, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_string()) fail(where + ": " + key + " must be a string");
    return v->get<std::string>();
}

// Hands back the value it was given, so the check can stand inside an expression, as readKeys does
// for each key.
const Json& object(const Json& v, const std::string& where) {
    if (!v.is_object()) fail(where + " must be an object");
    return v;
}

const Json& array(const Json& v, const std::string& where) {
    if (!v.is_array()) fail(where + " must be an array");
    return v;
}

// Both cases are accepted: 'f' and 'F' give 15. The -1 lets color() put the whole string in its
// message.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color4F color(const std::string& hex, const std::string& where) {
    // The length test comes first because the loop reads characters 0 to 7. Alpha is required, so
    // a six-digit colour is refused.
    if (hex.size() != 8) fail(where + ": colour " + inQuotes(hex) + " is not RRGGBBAA");
    float c[4];
    for (int i = 0; i < 4; ++i) {
        int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) fail(where + ": colour " + inQuotes(hex) + " is not RRGGBBAA");
        // Two digits make one channel from 0 to 1: "80ff0033" gives 128/255 (about 0.5), 1, 0 and
        // 51/255 = 0.2.
        c[i] = (hi * 16 + lo) / 255.f;
    }
    return {c[0], c[1], c[2], c[3]};
}

// Keys in time order into the timeline; readValue fills each key's value. The animation's
// duration grows to the timeline's last key.
template <class ReadValue>
void readKeys(const Json& keys, const std::string& where, Timeline& tl, float& duration, ReadValue&& readValue) {
    array(keys, where);
    float last = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        std::string kwhere = where + " key " + std::to_string(k);
        const Json& key = object(keys[k], kwhere);
        // A missing time counts as 0, so leaving it out is refused on a key that follows one at
        // 0.5.
        float t = number(key, "time", 0, kwhere);
        if (t < 0) fail(kwhere + ": negative time");
        // Timeline::apply finds its key by binary search, which needs sorted times. Times 0, 0.5,
        // 0.5 pass; 0.4 after 0.5 fails.
        if (k > 0 && t < last) fail(kwhere + ": time goes backwards");
        last = t;
        tl.times.push_back(t);
        std::string curve = "linear";
        // Absent or null means linear. Any other curve, such as an array of control points, is
        // refused rather than played as something else.
        if (const Json* c = member(key, "curve"); c && !c->is_null()) {
            if (!c->is_string()) fail(kwhere + ": curve must be \"stepped\" or \"linear\"");
            curve = c->get<std::string>();
            if (curve != "stepped" && curve != "linear") fail(kwhere + ": curve must be \"stepped\" or \"linear\"");
        }
        // times, stepped and values must gain one entry per key, because Timeline::apply uses one
        // index for all three. They are filled before readValue runs, so that it can set its own
        // key through back().
        tl.stepped.push_back(curve == "stepped");
        tl.values.push_back({0, 0, 0, 0});
        readValue(key, kwhere, tl);
    }
    // Times are sorted, so the last is the largest. The duration is shared by all timelines of an
    // animation: last keys at 0.8, 1.2 and 1.0 leave it at 1.2.
    if (!tl.times.empty()) duration = std::max(duration, tl.times.back());
}

} // namespace

// One file's sections, read in order into new data; a fault anywhere throws a ReadError.
class SkeletonJson::Reader {
public:
    // Keeps references only, so the atlas and the data must outlive the reader.
    Reader(const Atlas& atlas, float scale, SkeletonData& data) : _atlas(atlas), _scale(scale), _data(data) {}

    void readHeader(const Json& root) {
        // The header is optional. Without it the name stays empty and the size 0.
        if (const Json* sk = member(root, "skeleton"); sk && !sk->is_null()) {
            object(*sk, "skeleton");
            _data._name = text(*sk, "name", "", "skeleton");
            _data._width = number(*sk, "width", 0, "skeleton") * _scale;
            _data._height = number(*sk, "height", 0, "skeleton") * _scale;
        }
    }

    // Parents before children, one root first.
    void readBones(const Json& root) {
        // Bones are the one required section: absent or empty gives "no bones", and a JSON null
        // fails the array check.
        const Json* bones = member(root, "bones");
        if (!bones) fail("no bones");
        array(*bones, "bones");
        if (bones->empty()) fail("no bones");
        for (const Json& b : *bones) {
            // Messages use the position until the name is known, then switch to the name.
            std::string where = "bone " + std::to_string(_data._bones.size());
            object(b, where);
            BoneData bd;
            bd.index = static_cast<int>(_data._bones.size());
            bd.name = text(b, "name", "", where);
            if (bd.name.empty()) fail(where + " has no name");
            where = "bone " + inQuotes(bd.name);
            // The bone is not in the list yet, so a match here can only be an earlier one. Unique
            // names keep lookups by name unambiguous for slots and animations.
            if (_data.findBoneIndex(bd.name) >= 0) fail(where + " is listed twice");
            std::string parent = text(b, "parent", "", where);
            // An empty parent string counts as no parent. Only bone 0 may lack one, and it must,
            // which leaves exactly one root.
            if (parent.empty()) {
                if (bd.index != 0) fail(where + " has no parent (only the first bone is the root)");
            } else {
                if (bd.index == 0) fail(where + " is the root and cannot have a parent");
                // Only bones read so far are searched, so a parent listed later, or the bone
                // itself, is not found. That keeps every parent index below its child's and rules
                // out cycles; Skeleton's constructor and updateWorldTransform depend on it.
                bd.parent = _data.findBoneIndex(parent);
                if (bd.parent < 0) fail(where + ": parent bone not found: " + parent);
            }
            // Distances take the reader's scale: x 100 at scale 0.5 becomes 50. Rotation and bone
            // scales do not, since a factor on bone scales would compound from parent to child.
            bd.x = number(b, "x", 0, where) * _scale;
            bd.y = number(b, "y", 0, where) * _scale;
            bd.rotation = number(b, "rotation", 0, where);
            bd.scaleX = number(b, "scaleX", 1, where);
            bd.scaleY = number(b, "scaleY", 1, where);
            bd.length = number(b, "length", 0, where) * _scale;
            _data._bones.push_back(bd);
        }
    }

    // In drawing order.
    void readSlots(const Json& root) {
        // Slots are optional; a skeleton may consist of bones alone.
        if (const Json* slots = member(root, "slots"); slots && !slots->is_null()) {
            array(*slots, "slots");
            for (const Json& s : *slots) {
                std::string where = "slot " + std::to_string(_data._slots.size());
                object(s, where);
                SlotData sd;
                sd.index = static_cast<int>(_data._slots.size());
                sd.name = text(s, "name", "", where);
                if (sd.name.empty()) fail(where + " has no name");
                where = "slot " + inQuotes(sd.name);
                if (_data.findSlotIndex(sd.name) >= 0) fail(where + " is listed twice");
                std::string bone = text(s, "bone", "", where);
                // A slot without a bone fails as well: the empty name matches nothing, because
                // readBones refuses unnamed bones.
                sd.bone = _data.findBoneIndex(bone);
                if (sd.bone < 0) fail(where + ": bone not found: " + bone);
                // Without a colour the slot is opaque white, which leaves the picture unchanged
                // when multiplied in.
                sd.color = color(text(s, "color", "ffffffff", where), where);
                // Only the name is stored. The attachments are not read yet, so readDefaultSkin
                // checks it later.
                sd.attachment = text(s, "attachment", "", where);
                _data._slots.push_back(sd);
            }
        }
    }

    // The default skin's region attachments, then each slot's setup attachment checked
    // against them.
    void readDefaultSkin(const Json& root) {
        // Skins other than "default" are passed over without being checked.
        if (const Json* skins = member(root, "skins"); skins && !skins->is_null()) {
            object(*skins, "skins");
            if (const Json* def = member(*skins, "default"); def && !def->is_null()) {
                object(*def, "skins.default");
                for (auto it = def->begin(); it != def->end(); ++it) {
                    int slot = _data.findSlotIndex(it.key());
                    if (slot < 0) fail("skins.default: slot not found: " + it.key());
                    // The slot list no longer grows at this stage, so the reference stays valid
                    // while attachments are added.
                    SlotData& sd = _data._slots[slot];
                    object(it.value(), "skins.default." + it.key());
                    for (auto a = it.value().begin(); a != it.value().end(); ++a)
                        sd.attachments.push_back(readAttachment(a.key(), a.value(), sd));
                }
            }
        }
        // Runs even when the file has no skins, so a slot that names a setup attachment then
        // fails. Without this check Slot::setToSetupPose would quietly show nothing.
        for (const SlotData& sd : _data._slots)
            if (!sd.attachment.empty() && !sd.findAttachment(sd.attachment))
                fail("slot " + inQuotes(sd.name) + ": setup attachment not found in skin: " + sd.attachment);
    }

    // ordered_json keeps keys as written, so animations and the timelines of each bone or slot
    // come out in file order.
    void readAnimations(const Json& root) {
        if (const Json* anims = member(root, "animations"); anims && !anims->is_null()) {
            object(*anims, "animations");
            for (auto it = anims->begin(); it != anims->end(); ++it)
                _data._animations.push_back(readAnimation(it.key(), it.value()));
        }
    }

private:
    RegionAttachment readAttachment(const std::string& name, const Json& aj, const SlotData& sd) const {
        std::string where = "attachment " + inQuotes(name) + " of slot " + inQuotes(sd.name);
        object(aj, where);
        // A missing type means a region. Every other type is refused, since the data holds region
        // attachments only.
        std::string type = text(aj, "type", "region", where);
        if (type != "region") fail(where + ": unsupported attachment type " + inQuotes(type));
        RegionAttachment ra;
        ra.name = name;
        // The region name defaults to the attachment's own name. Giving one lets several
        // attachments show the same region.
        ra.regionName = text(aj, "name", name, where);
        // Points into the atlas's own list, so the atlas must outlive the data and its regions
        // must not be moved.
        ra.region = _atlas.findRegion(ra.regionName);
        if (!ra.region) fail(where + ": region not found in atlas: " + ra.regionName);
        ra.page = &_atlas.getPages()[ra.region->page];
        ra.x = number(aj, "x", 0, where) * _scale;
        ra.y = number(aj, "y", 0, where) * _scale;
        ra.rotation = number(aj, "rotation", 0, where);
        ra.scaleX = number(aj, "scaleX", 1, where);
        ra.scaleY = number(aj, "scaleY", 1, where);
        // Without a size the picture keeps its pixel size.
        ra.width = number(aj, "width", static_cast<float>(ra.region->pictureWidth()), where) * _scale;
        // The fallback is the unturned picture's size and is scaled like a written one: a region
        // 30 wide and 50 high with rotate set has a 50 x 30 picture, which at scale 0.5 becomes 25
        // x 15.
        ra.height = number(aj, "height", static_cast<float>(ra.region->pictureHeight()), where) * _scale;
        // Zero is allowed. Mirroring is done with a negative scaleX or scaleY, not with a negative
        // size.
        if (ra.width < 0 || ra.height < 0) fail(where + ": negative size");
        return ra;
    }

    SkeletonAnimation readAnimation(const std::string& name, const Json& value) const {
        SkeletonAnimation anim;
        anim._name = name;
        std::string awhere = "animation " + inQuotes(anim._name);
        object(value, awhere);
        // Both calls below raise this one value, so it ends as the latest key over bones and
        // slots. An animation without keys is kept, with duration 0.
        float duration = 0;
        if (const Json* bones = member(value, "bones"); bones && !bones->is_null())
            readBoneTimelines(*bones, awhere, anim, duration);
        if (const Json* slots = member(value, "slots"); slots && !slots->is_null())
            readSlotTimelines(*slots, awhere, anim, duration);
        anim._duration = duration;
        return anim;
    }

    void readBoneTimelines(const Json& bones, const std::string& awhere, SkeletonAnimation& anim,
                           float& duration) const {
        const float scale = _scale;
        object(bones, awhere + ".bones");
        for (auto b = bones.begin(); b != bones.end(); ++b) {
            // Names are resolved to indexes once, here. Skeleton builds its bones in data order,
            // so the index finds the same bone when the timeline is applied.
            int bone = _data.findBoneIndex(b.key());
            if (bone < 0) fail(awhere + ": bone not found: " + b.key());
            object(b.value(), awhere + " bone " + inQuotes(b.key()));
            for (auto t = b.value().begin(); t != b.value().end(); ++t) {
                std::string where = awhere + " bone " + inQuotes(b.key()) + " " + t.key();
                Timeline tl;
                tl.target = bone;
                if (t.key() == "rotate") {
                    tl.type = Timeline::Type::Rotate;
                    readKeys(t.value(), where, tl, duration, [](const Json& k, const std::string& w, Timeline& l) {
                        // The angle is added to the setup rotation, so a missing one means the
                        // setup pose. Angles are not scaled.
                        l.values.back()[0] = number(k, "angle", 0, w);
                    });
                } else if (t.key() == "translate" || t.key() == "scale") {
                    // Translate and scale share one reader because both put x and y in the first
                    // two values; only the default and the factor differ.
                    bool isScale = t.key() == "scale";
                    tl.type = isScale ? Timeline::Type::Scale : Timeline::Type::Translate;
                    // The defaults mean "unchanged from setup", as Timeline::apply adds
                    // translations and multiplies scales. A key with only x 10, read at scale 0.5,
                    // becomes (5, 0) for translate and (10, 1) for scale.
                    float def = isScale ? 1.f : 0.f, mul = isScale ? 1.f : scale;
                    readKeys(t.value(), where, tl, duration,
                             [def, mul](const Json& k, const std::string& w, Timeline& l) {
                                 l.values.back()[0] = number(k, "x", def, w) * mul;
                                 l.values.back()[1] = number(k, "y", def, w) * mul;
                             });
                } else {
                    // An unknown kind stops the whole read, so an animation never plays with a
                    // part silently left out.
                    fail(awhere + " bone " + inQuotes(b.key()) + ": unknown timeline " + inQuotes(t.key()));
                }
                // A timeline with an empty key list is accepted but not stored, as it would change
                // nothing.
                if (!tl.times.empty()) anim._timelines.push_back(std::move(tl));
            }
        }
    }

    void readSlotTimelines(const Json& slots, const std::string& awhere, SkeletonAnimation& anim,
                           float& duration) const {
        object(slots, awhere + ".slots");
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            int slot = _data.findSlotIndex(s.key());
            if (slot < 0) fail(awhere + ": slot not found: " + s.key());
            // Kept for the attachment keys below, whose names are checked against this slot's own
            // attachments.
            const SlotData& sd = _data._slots[slot];
            object(s.value(), awhere + " slot " + inQuotes(s.key()));
            for (auto t = s.value().begin(); t != s.value().end(); ++t) {
                std::string where = awhere + " slot " + inQuotes(s.key()) + " " + t.key();
                Timeline tl;
                tl.target = slot;
                if (t.key() == "color") {
                    tl.type = Timeline::Type::Color;
                    readKeys(t.value(), where, tl, duration, [](const Json& k, const std::string& w, Timeline& l) {
                        const Json* c = member(k, "color");
                        // Unlike the other key values, a colour has no default: a key without one
                        // is an error, and so is a null.
                        if (!c || !c->is_string()) fail(w + ": color must be an RRGGBBAA string");
                        Color4F col = color(c->get<std::string>(), w);
                        l.values.back() = {col.r, col.g, col.b, col.a};
                    });
                } else if (t.key() == "attachment") {
                    tl.type = Timeline::Type::Attachment;
                    readKeys(t.value(), where, tl, duration, [&sd](const Json& k, const std::string& w, Timeline& l) {
                        // A missing or null name becomes "", which hides the slot's picture from
                        // that key on.
                        std::string name = text(k, "name", "", w);
                        // Checked here because Timeline::apply ignores the result of
                        // setAttachment: an unknown name would leave the previous picture showing.
                        if (!name.empty() && !sd.findAttachment(name))
                            fail(w + ": attachment not found in skin: " + name);
                        // Attachment timelines alone fill this list. It needs one entry per key,
                        // as Timeline::apply reads it with the same index as times.
                        l.names.push_back(name);
                        // A picture cannot be blended, so the key holds until the next one
                        // whatever curve it names.
                        l.stepped.back() = true;
                    });
                } else {
                    fail(awhere + " slot " + inQuotes(s.key()) + ": unknown timeline " + inQuotes(t.key()));
                }
                if (!tl.times.empty()) anim._timelines.push_back(std::move(tl));
            }
        }
    }

    const Atlas& _atlas;
    const float _scale;
    SkeletonData& _data;
};

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& jsonText) {
    _error.clear();
    try {
        // Checked before anything is read. With number() capping values at a million, a scale of
        // at most 1000 keeps scaled values within a billion, well inside a float's range.
        if (!std::isfinite(_scale) || _scale <= 0 || _scale > 1000) fail("scale must be above 0");
        if (!_atlas) fail("no atlas");
        // With exceptions turned off, bad syntax comes back as a discarded value, which the next
        // line turns into the reader's own message.
        Json root = Json::parse(jsonText, nullptr, false);
        if (root.is_discarded()) fail("not valid JSON");
        object(root, "the skeleton file");
        auto data = std::make_unique<SkeletonData>();
        Reader reader(*_atlas, _scale, *data);
        // The order matters: each step looks up names in lists filled before it. Slots need bones,
        // the skin needs slots, and animations need bones, slots and attachments.
        reader.readHeader(root);
        reader.readBones(root);
        reader.readSlots(root);
        reader.readDefaultSkin(root);
        reader.readAnimations(root);
        return data;
    } catch (const ReadError& e) { _error = e.message; } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its clause must stand before the general one
        // to be reached.
        _error = "out of memory";
    } catch (const std::exception& e) { _error = e.what(); }
    // Reached only after one of the catches above, so the error has been recorded by now.
    return nullptr;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& file) {
    // Cleared here too, because a file that cannot be read returns before readSkeletonData, and an
    // earlier call's error would otherwise remain.
    _error.clear();
    auto contents = FileUtils::getInstance().getStringFromFile(file);
    // Leaving the error empty is how loadSkeletonData tells an unreadable file from a malformed
    // one.
    if (!contents) return nullptr;
    auto data = readSkeletonData(*contents);
    // The file name is added only here; reading from text gives the bare message.
    if (!data) _error = file + ": " + _error;
    else data->_file = file;
    return data;
}

std::unique_ptr<SkeletonData> loadSkeletonData(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    // The atlas's own reason is not asked for, as the log line for this failure is fixed.
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) {
        // Once for the file as it is now (a file rewritten is a new fault).
        if (firstReport("atlas " + atlasFile + " " + FileUtils::getInstance().fileIdentity(atlasFile)))
            logAssert("Error reading atlas file.");
        return nullptr;
    }
    // The reader only borrows the atlas, which stays owned here. If the skeleton fails, it is
    // freed on return.
    SkeletonJson json(atlas.get());
    json.setScale(scale);
    std::unique_ptr<SkeletonData> data = json.readSkeletonDataFile(jsonFile);
    if (!data) {
        // The reason is also part of the report key below, so a different fault in the same file
        // makes a different key.
        const std::string why = json.getError().empty() ? "Error reading skeleton data file." : json.getError();
        if (firstReport("skeleton " + jsonFile + " " + FileUtils::getInstance().fileIdentity(jsonFile) + ": " + why))
            logAssert(why.c_str());
        return nullptr;
    }
    // Moving the unique_ptr hands over ownership but leaves the Atlas object where it is, so the
    // region and page pointers in the attachments stay valid. Without this step the atlas would be
    // freed on return and they would dangle.
    data->adoptAtlas(std::move(atlas));
    return data;
}

} // namespace engine
