#pragma once

#include <array>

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

// The materials by the index the item's setMaterial takes; Custom is the user's own material.
enum class Material
{
    Custom,
    Brass,
    Bronze,
    Chrome,
    Copper,
    Tin,
    Silver,
    Emerald,
    Gold,
    Jade,
    Obsidian,
    Perl,
    Rubi,
    Turquoise,
    Sapphire,
    Plastic,
};

// The presets in the order the Material menu lists them: by name.
constexpr std::array<Material, materialPresetCount> materialMenuOrder = {
    Material::Brass, Material::Bronze,   Material::Chrome,   Material::Copper, Material::Emerald,
    Material::Gold,  Material::Jade,     Material::Obsidian, Material::Perl,   Material::Plastic,
    Material::Rubi,  Material::Sapphire, Material::Silver,   Material::Tin,    Material::Turquoise,
};

inline const MaterialPreset *materialPreset(Material material)
{
    return materialPreset(int(material));
}
