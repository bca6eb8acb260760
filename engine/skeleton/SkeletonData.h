// Parsed skeleton data (docs/skeleton-format.md): bones, slots, the default skin's region
// attachments and the animations, each list in the order of the file. Read-only once
// read; any number of skeleton nodes may share one.
//
// Ownership: whoever reads the data owns it. Region attachments point into the atlas the
// data was read with; adoptAtlas() lets the data own that atlas so the two end together.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/skeleton/Atlas.h"

namespace engine {

class Skeleton;

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1; // index of the parent bone, -1 for the root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

// A picture placed relative to its bone: centre (x, y), turned by rotation degrees
// counter-clockwise, width x height skeleton units.
struct RegionAttachment {
    std::string name;       // the attachment's name in the skin
    std::string regionName; // the atlas region shown
    const AtlasRegion* region = nullptr;
    const AtlasPage* page = nullptr; // the region's page
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    Color4F color;
    std::string attachment; // setup attachment, empty for none
    // The skin's attachments for this slot, in file order.
    std::vector<RegionAttachment> attachments;
    const RegionAttachment* findAttachment(const std::string& name) const;
};

// One keyed property of one bone or slot. Keys are sorted by time (equal times allowed).
struct Timeline {
    enum class Type { Rotate, Translate, Scale, Color, Attachment };
    Type type = Type::Rotate;
    int target = 0; // bone index, or slot index for Color and Attachment
    std::vector<float> times;
    std::vector<std::array<float, 4>> values; // angle | x, y | x, y | r, g, b, a
    std::vector<bool> stepped;                // the key holds its value until the next one
    std::vector<std::string> names;           // attachment names ("" shows nothing)

    // Applies the value at `time` (before the first key: the first key's value; after the
    // last: the last key's) to the skeleton, replacing what was there.
    void apply(Skeleton& skeleton, float time) const;
};

class SkeletonAnimation {
public:
    const std::string& getName() const { return _name; }
    // The time of the last key of any timeline, in seconds.
    float getDuration() const { return _duration; }
    const std::vector<Timeline>& getTimelines() const { return _timelines; }
    // Poses the skeleton at `time` (0 .. duration) for the properties this animation keys.
    void apply(Skeleton& skeleton, float time) const;

private:
    friend class SkeletonJson;
    std::string _name;
    std::string _file;
    float _duration = 0;
    std::vector<Timeline> _timelines;
};

class SkeletonData {
public:
    const std::string& getName() const { return _name; }
    // The JSON file it was read from, as given to the reader; "" for data read from text.
    const std::string& getFile() const { return _file; }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    const std::vector<BoneData>& getBones() const { return _bones; }
    const std::vector<SlotData>& getSlots() const { return _slots; }
    const std::vector<SkeletonAnimation>& getAnimations() const { return _animations; }
    // Exact, case-sensitive names; null / -1 when there is none.
    const SkeletonAnimation* findAnimation(const std::string& name) const;
    const BoneData* findBone(const std::string& name) const;
    const SlotData* findSlot(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;

    // The data takes the atlas its attachments point into and frees it with itself.
    void adoptAtlas(std::unique_ptr<Atlas> atlas) { _atlas = std::move(atlas); }
    const Atlas* getAtlas() const { return _atlas.get(); }

private:
    friend class SkeletonJson;
    std::string _name;
    std::string _file;
    float _width = 0, _height = 0;
    std::vector<BoneData> _bones;
    std::vector<SlotData> _slots;
    std::vector<SkeletonAnimation> _animations;
    std::unique_ptr<Atlas> _atlas;
};

// Reads JSON skeletons against an atlas. A malformed file yields no data at all and a
// reason in getError() (which names the file when reading from one); nothing is logged.
class SkeletonJson {
public:
    explicit SkeletonJson(const Atlas* atlas) : _atlas(atlas) {}
    // Multiplies every position, length and size read (not bone scales). Must be > 0.
    void setScale(float scale) { _scale = scale; }
    float getScale() const { return _scale; }

    std::unique_ptr<SkeletonData> readSkeletonData(const std::string& jsonText);
    // Through FileUtils. A file that cannot be read leaves getError() empty.
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& file);
    const std::string& getError() const { return _error; }

private:
    class Reader; // one file's sections, read into new data
    const Atlas* _atlas;
    float _scale = 1;
    std::string _error;
};

// The whole load of a character: reads the atlas, then the JSON skeleton with it at the
// given scale, into new data that owns its atlas. On failure returns null after writing
// one line to the assertion log: "Error reading atlas file." for the atlas; for the
// skeleton the reader's error, or "Error reading skeleton data file." when it has none.
std::unique_ptr<SkeletonData> loadSkeletonData(const std::string& jsonFile, const std::string& atlasFile, float scale);

} // namespace engine
