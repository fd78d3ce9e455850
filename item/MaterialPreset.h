#pragma once

// The named fixed-function materials of the Material menu. Index 0 is the custom material,
// which has no row here; indices 1 to materialPresetCount are the presets.
struct MaterialPreset
{
    const char *name;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
};

constexpr int materialPresetCount = 15;

// The preset with that index (1 to materialPresetCount), or null for any other index.
const MaterialPreset *materialPreset(int index);
