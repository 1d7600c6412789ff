#pragma once

/** The parts of the model blob's layout that its writer and its loader share. */
namespace Korvane::blobLayout
{
/** Zeros ahead of the level and send of a legacy level block. */
constexpr int legacyLeadingValues = 12;
/** The sampler slots of the shared sampler record, in the order they are stored. */
constexpr int sharedSamplerSlotOrder[] = { 0, 1, 2, 3, 5, 4, 6 };
/** The sampler slots of a lane's first sampler record; slots 5 and 7 follow in later sections. */
constexpr int samplerPartASlots[] = { 0, 1, 2, 3, 4, 6 };
constexpr int samplerSlot5 = 5;
constexpr int samplerSlot7 = 7;
}
