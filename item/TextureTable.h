#pragma once

#include <array>

// The built-in textures in the order the Texture menu lists them: the name the menu shows and
// the picture among the program's resources.
enum class Texture
{
    Bone,
    Clay,
    Lawn,
    Marble,
    Metallic,
    Plaster,
    Sand,
    Soil,
    Stone,
    Water,
    Wood,
};

struct TextureEntry
{
    const char *name;
    const char *resource;
};

constexpr int textureCount = 11;

constexpr std::array<TextureEntry, textureCount> textureTable = {{
    {"Bone", ":/texture/bone.jpg"},
    {"Clay", ":/texture/clay.jpg"},
    {"Lawn", ":/texture/lawn.jpg"},
    {"Marble", ":/texture/marble.jpg"},
    {"Metallic", ":/texture/metallic.jpg"},
    {"Plaster", ":/texture/plaster.jpg"},
    {"Sand", ":/texture/sand.jpg"},
    {"Soil", ":/texture/soil.jpg"},
    {"Stone", ":/texture/stone.jpg"},
    {"Water", ":/texture/water.jpg"},
    {"Wood", ":/texture/wood.jpg"},
}};

constexpr const TextureEntry &textureEntry(Texture texture)
{
    return textureTable[std::size_t(texture)];
}
