// Writes a view page of a made-up animation through the host's page writer: a torus whose tube
// swells in a wave that runs round it, one turn over all frames. For the browser tests, the
// README's screenshot and the playback measurement.
//   view_page_sample PAGE.html [--points N] [--frames F] [--rate R] [--step S] [--faces 0]
// --step S numbers the frames 0, S, 2S, ..., as a page of every S-th frame of a document; --faces 0
// leaves the points without faces.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/view/view_page.h"

namespace {

app::ViewAnimation SwellingTorus(int wantedPoints, int frames, int rate, int step) {
    // Round the ring twice as many points as round the tube.
    const int tube = std::max(3, static_cast<int>(std::lround(std::sqrt(wantedPoints / 2.0))));
    const int ring = std::max(3, wantedPoints / tube);
    app::ViewAnimation animation;
    animation.title = "swelling torus: " + std::to_string(ring * tube) + " points";
    animation.frameRate = rate;
    for (int i = 0; i < ring; ++i)
        for (int j = 0; j < tube; ++j) {
            const int nextI = (i + 1) % ring, nextJ = (j + 1) % tube;
            animation.faces.push_back(
                {i * tube + j, nextI * tube + j, nextI * tube + nextJ, i * tube + nextJ});
        }
    const double pi = std::acos(-1.0);
    for (int frame = 0; frame < frames; ++frame) {
        const double phase = 2 * pi * frame / frames;
        std::vector<EptPoint> points;
        points.reserve(static_cast<std::size_t>(ring) * tube);
        for (int i = 0; i < ring; ++i) {
            const double u = 2 * pi * i / ring;
            const double radius = 0.35 * (1 + 0.45 * std::sin(3 * u - phase));
            for (int j = 0; j < tube; ++j) {
                const double v = 2 * pi * j / tube;
                const double reach = 1 + radius * std::cos(v);
                points.push_back({static_cast<float>(reach * std::cos(u)),
                                  static_cast<float>(radius * std::sin(v)),
                                  static_cast<float>(reach * std::sin(u))});
            }
        }
        animation.frameNumbers.push_back(frame * step);
        animation.frameSeconds.push_back(static_cast<double>(frame * step) / rate);
        animation.framePoints.push_back(std::move(points));
    }
    return animation;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-' || argc % 2 != 0) {
        std::fprintf(stderr,
                     "usage: view_page_sample PAGE.html [--points N] [--frames F] [--rate R] [--step S] "
                     "[--faces 0]\n");
        return 2;
    }
    int points = 1200, frames = 24, rate = 24, step = 1, faces = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--points") == 0)
            points = value;
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = value;
        else if (std::strcmp(argv[i], "--rate") == 0)
            rate = value;
        else if (std::strcmp(argv[i], "--step") == 0)
            step = value;
        else if (std::strcmp(argv[i], "--faces") == 0)
            faces = value;
        else {
            std::fprintf(stderr, "view_page_sample: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (points < 9 || frames < 1 || rate < 1 || step < 1) {
        std::fprintf(stderr, "view_page_sample: needs 9 points, 1 frame, a rate and a step of 1 at least\n");
        return 2;
    }
    std::string error;
    app::ViewAnimation animation = SwellingTorus(points, frames, rate, step);
    if (!faces) animation.faces.clear();
    if (!app::WriteViewPage(argv[1], animation, error)) {
        std::fprintf(stderr, "view_page_sample: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
