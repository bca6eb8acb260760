// The game's own timed actions: a sound, a picture change, a tag or z-order change, or a
// skeleton animation placed at an exact point of a sequence or beside a move.
#pragma once

#include <string>

#include "engine/scene/Action.h"

namespace engine {
class SkeletonNode;
}

// Plays a sound when it starts and stops it when it stops: the duration is the longest
// the sound can be heard (a looped sound plays for exactly the duration).
class FxSoundAction : public engine::ActionInterval {
public:
    static FxSoundAction* create(const std::string& file, float duration, int loop);
    virtual const std::string& getFileName() const { return _fileName; }
    // The player's id of the sound playing, 0 until the action starts.
    virtual unsigned int getID() const { return _soundId; }
    // The loop flag as given: non-zero loops.
    virtual int getIDD() const { return _loop; }
    virtual bool initWithDuration(const std::string& file, float duration, int loop);

    void startWithTarget(engine::Node* target) override;
    void update(double t) override;
    void stop() override;
    FxSoundAction* clone() const override;
    FxSoundAction* reverse() const override;

private:
    std::string _fileName;
    unsigned _soundId = 0;
    int _loop = 0;
};

// Shows a new picture on its sprite at the end of its duration (at once for 0); the
// picture stays.
class FxImageChange : public engine::ActionInterval {
public:
    static FxImageChange* create(const std::string& file, float duration);
    static FxImageChange* create(const std::string& file);
    virtual const std::string& getFileName() const { return _fileName; }
    virtual bool initWithDuration(const std::string& file, float duration);
    virtual bool initWithFile(const std::string& file);

    void startWithTarget(engine::Node* target) override;
    void update(double t) override;
    FxImageChange* clone() const override;

private:
    std::string _fileName;
};

// Instant changes of the target's tag, global z-order and local z-order: each keeps its
// value and applies it to the target when it starts.
class FxValueChange : public engine::ActionInterval {
public:
    virtual unsigned int getFileName() const { return _value; }
    virtual bool initWithValue(const unsigned int& value);
    void startWithTarget(engine::Node* target) override;
    void update(double) override {}

protected:
    virtual void apply(engine::Node* target) const = 0;
    unsigned int _value = 0;
};

class FxTagChange : public FxValueChange {
public:
    static FxTagChange* create(const unsigned int& value);
    FxTagChange* clone() const override { return create(_value); }

protected:
    void apply(engine::Node* target) const override;
};

class FxZorderGlobal : public FxValueChange {
public:
    static FxZorderGlobal* create(const unsigned int& value);
    FxZorderGlobal* clone() const override { return create(_value); }

protected:
    void apply(engine::Node* target) const override;
};

class FxZorderLocal : public FxValueChange {
public:
    static FxZorderLocal* create(const unsigned int& value);
    FxZorderLocal* clone() const override { return create(_value); }

protected:
    void apply(engine::Node* target) const override;
};

// Animations on track 1 of a skeleton, whatever node the action runs on. The action keeps
// the skeleton alive for as long as it lives itself.
class FxTrackAnimation : public engine::ActionInterval {
public:
    bool initWithAniamtion(engine::SkeletonNode* skeleton, const std::string& name, bool loop);
    engine::SkeletonNode* getSkeleton() const { return _skeleton.get(); }

protected:
    engine::RefPtr<engine::SkeletonNode> _skeleton;
    std::string _name;
    bool _loop = false;
};

class FxAddAnimation : public FxTrackAnimation {
public:
    static FxAddAnimation* create(engine::SkeletonNode* skeleton, const std::string& name, bool loop);
    void update(double t) override;
    FxAddAnimation* clone() const override { return create(_skeleton.get(), _name, _loop); }
};

class FxSetAnimation : public FxTrackAnimation {
public:
    static FxSetAnimation* create(engine::SkeletonNode* skeleton, const std::string& name, bool loop);
    void update(double t) override;
    FxSetAnimation* clone() const override { return create(_skeleton.get(), _name, _loop); }
};
