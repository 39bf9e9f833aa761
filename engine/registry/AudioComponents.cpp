/*
 * Registers AudioSource with a loader and a saver that share their field names, the loader passing
 * the source's present values as fallbacks.
 */
#include "engine/registry/AudioComponents.h"

#include "engine/audio/Audio.h"
#include "engine/registry/AssetRefs.h"
#include "engine/res/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents() {
    using nlohmann::json;
    ComponentRegistry::Register<AudioSource>(
        "AudioSource",
        [](AudioSource& a, const json& f, TemplateContext& ctx) {
            // GetClipRef gives nullptr for an absent field, so without this test a template that
            // omits the clip would clear it; an explicit null still does.
            if (f.contains("clip")) a.clip = GetClipRef(f, "clip", ctx);
            a.volume = ctx.GetFloat(f, "volume", a.volume);
            a.loop = ctx.GetBool(f, "loop", a.loop);
            a.playOnAwake = ctx.GetBool(f, "playOnAwake", a.playOnAwake);
            a.spatialBlend = ctx.GetFloat(f, "spatialBlend", a.spatialBlend);
            LoadEnabled(a, f, ctx);
        },
        [](const AudioSource& a, json& f, const SnapshotContext&) {
            f["clip"] = ClipRef(a.clip);
            f["volume"] = a.volume;
            f["loop"] = a.loop;
            f["playOnAwake"] = a.playOnAwake;
            f["spatialBlend"] = a.spatialBlend;
            SaveEnabled(a, f);
        });
}

} // namespace engine
