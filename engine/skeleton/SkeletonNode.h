// A skeletal character in the scene graph: its own pose and animation tracks on skeleton
// data that it may share with other nodes.
//
// Making one: createWithFile(json, atlas, scale) goes through the process-wide file
// initialiser, which the game may replace (its skeleton data cache decides whether the
// files are read or data it already holds is used). The default initialiser reads both
// files and the node owns the data. createWithData builds on data the caller holds.
// A node whose files cannot be read is still made, empty: it draws nothing, has no bones
// or slots, and animation calls on it return null with a log line.
//
// Geometry: the root bone sits at the node's origin; the content size stays (0, 0) and
// getBoundingBox() is the box around the visible pictures of the current pose.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class SkeletonNode : public Node {
public:
    using FileInitializer =
        std::function<bool(SkeletonNode& node, const std::string& json, const std::string& atlas, float scale)>;

    // ---- Creation: autoreleased nodes, posed in their setup pose, updating every frame ----
    static SkeletonNode* createWithFile(const std::string& json, const std::string& atlas, float scale = 1.f);
    // The node owns `data` (and the atlas it adopted) only when ownsData is true.
    static SkeletonNode* createWithData(SkeletonData* data, bool ownsData = false);

    // Replaces how every later createWithFile / initWithJsonFile gets its data; an empty
    // function restores the default. The initialiser must end by calling initWithData
    // (or leave the node empty) and returns whether the node has data.
    static void setFileInitializer(FileInitializer initializer);
    // The default: loadSkeletonData(json, atlas, scale), owned by the node.
    static bool defaultFileInitializer(SkeletonNode& node, const std::string& json, const std::string& atlas,
                                       float scale);

    SkeletonNode();
    ~SkeletonNode() override;
    bool init() override;
    // Runs the file initialiser. False only when the node itself cannot be set up; a
    // failed load leaves an empty node.
    virtual bool initWithJsonFile(const std::string& json, const std::string& atlas, float scale);
    // Builds the pose and tracks on `data`, dropping any data held before. False for null.
    virtual bool initWithData(SkeletonData* data, bool ownsData = false);

    SkeletonData* getSkeletonData() const { return _data; }
    bool hasSkeletonData() const { return _data != nullptr; }
    // The JSON file the node was made from, else the one its data was read from; "" for
    // data read from text.
    const std::string& getJsonFile() const { return _jsonFile.empty() && _data ? _data->getFile() : _jsonFile; }
    // Null for an empty node.
    Skeleton* getSkeleton() const { return _skeleton.get(); }
    AnimationState* getState() const { return _state.get(); }

    // ---- Tracks (see AnimationState) ----
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) const;
    void clearTrack(int track = 0);
    void clearTracks();

    // ---- Pose ----
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Exact names; null when there is none. Bones' world values are in the node's space
    // as of the last frame (or the last updateWorldTransform).
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    void updateWorldTransform();

    // ---- Frame and drawing ----
    // Advances the tracks by dt, applies them and recomputes the world transforms.
    void update(float dt) override;
    // Queues one quad per visible attachment, slots in order, at the node's global z.
    // Colour: the slot's, times the node's displayed colour and opacity. A page picture is
    // loaded through the texture cache the first time it is drawn (one log line if it
    // cannot be, and its attachments are then left out).
    void draw(Renderer* renderer, const AffineTransform& world) override;
    // The box around every visible attachment's corners, in the parent's space. A node
    // with nothing visible gives a zero-size box at its position.
    Rect getBoundingBox() const override;

    // Speeds the tracks up (>1) or slows them down; 1 by default.
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

private:
    void dropData();
    Texture2D* pageTexture(const AtlasPage* page);

    struct PageTexture {
        const AtlasPage* page;
        RefPtr<Texture2D> texture; // null when the picture could not be loaded
    };
    std::vector<PageTexture> _pageTextures;

    SkeletonData* _data = nullptr;            // what the node draws
    std::unique_ptr<SkeletonData> _ownedData; // the same, when the node owns it
    std::unique_ptr<Skeleton> _skeleton;
    std::unique_ptr<AnimationState> _state;
    float _timeScale = 1.f;
    std::string _jsonFile;
};

} // namespace engine
