#pragma once

#include "canvas/PlaneSnapshot.h"

#include <vector>

/** Vertices of one draw call, packed as floats in one of the plane's vertex layouts; positions
    are in normalised device coordinates (y up). */
struct PlaneBatch
{
    /** Line layout: x, y, r, g, b, a. */
    static constexpr int lineFloats = 6;
    /** Plaxel layout: x, y, r, g, b, a, u, v, border u, border v. */
    static constexpr int plaxelFloats = 10;
    /** Circle layout: x, y, r, g, b, a, u, v. */
    static constexpr int circleFloats = 8;

    explicit PlaneBatch (int floatsPerVertexToUse) : floatsPerVertex (floatsPerVertexToUse) {}

    int vertexCount() const noexcept { return (int) floats.size() / floatsPerVertex; }

    const int floatsPerVertex;
    std::vector<float> floats;
};

/** The plane's vertex batches, built on the CPU from a snapshot for a render target of
    width x height pixels; needs no GL context.

    Each builder clears its batch (keeping the capacity) and refills it, except
    buildCurveOverlay, which appends to the line and triangle batches after buildPlayingOutlines
    and buildPlayheads. Every batch reserves its usual size up front, so building allocates
    nothing while the sizes stay within what was reserved. Plaxels, outlines, playheads and grid
    lines follow the snapshot's view window; the backdrop, the curve overlay and the orbs cover
    the whole target. An element whose geometry is not finite gives no vertices, and a target
    without area gives none at all. */
class PlaneBatches
{
public:
    PlaneBatches();

    /** The backdrop (its first six vertices, triangles), then beat, bar and row lines. */
    void buildGrid (int width, int height, const PlaneSnapshot& snapshot);
    /** One quad per plaxel in the view, in list order (triangles). */
    void buildPlaxelQuads (int width, int height, const PlaneSnapshot& snapshot);
    /** Pulsing frames around the plaxel each colour sounds now (lines). */
    void buildPlayingOutlines (int width, int height, const PlaneSnapshot& snapshot);
    /** The colour playheads with their trails (triangles). */
    void buildPlayheads (int width, int height, const PlaneSnapshot& snapshot);
    /** In curve mode: appends the guide lines and the curve's segments to the lines, and the veil
        and the curve's dots to the triangles. */
    void buildCurveOverlay (int width, int height, const PlaneSnapshot& snapshot);
    /** The curve playhead orbs (triangles of discs). */
    void buildOrbs (int width, int height, const PlaneSnapshot& snapshot);

    const PlaneBatch& getGrid() const noexcept { return grid; }
    const PlaneBatch& getPlaxels() const noexcept { return plaxels; }
    const PlaneBatch& getLines() const noexcept { return lines; }
    const PlaneBatch& getTriangles() const noexcept { return triangles; }
    const PlaneBatch& getOrbs() const noexcept { return orbs; }

private:
    PlaneBatch grid { PlaneBatch::lineFloats };
    PlaneBatch plaxels { PlaneBatch::plaxelFloats };
    PlaneBatch lines { PlaneBatch::lineFloats };
    PlaneBatch triangles { PlaneBatch::lineFloats };
    PlaneBatch orbs { PlaneBatch::circleFloats };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaneBatches)
};
