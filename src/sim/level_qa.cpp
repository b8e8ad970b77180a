/*
 * Plays a generated track for each seed in a range with a bot and condenses the runs into summary
 * figures. RunQa plays the seeds in this process when there is one job; otherwise it forks workers
 * that play interleaved shares and send their results back through pipes as JSON lines. PlaySeed
 * builds each result object, and SummarizeQa reads the same keys, so the two must change together.
 * RunQa does not summarize: its caller passes the results on. Failures come back as false with a
 * text in `error`.
 */
#include "sim/level_qa.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "level/game_manager.h"
#include "platform/prefs.h"
#include "sim/bot.h"
#include "sim/play_session.h"

namespace sr {

namespace {

using OJson = nlohmann::ordered_json;

// Three decimals keep the report short: 2 wins in 3 runs give 0.667.
double Round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

// The value below which `p` percent of the sorted values lie (nearest rank).
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    // With 25 values and p = 10 the rank is ceil(2.5) = 3, so the third smallest is returned. The
    // clamp lifts rank 0 to 1, as the unsigned subtraction would otherwise wrap.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * sorted.size()));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

double Median(const std::vector<double>& sorted) {
    if (sorted.empty()) return 0.0;
    const std::size_t n = sorted.size();
    // An even count averages the middle two: 1, 2, 4, 9 gives 3.
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

// Seeds first, first + jobs, ... of the range, played in this process.
bool PlayShare(const QaOptions& options, int first, int step, std::vector<OJson>& results,
               std::string& error) {
    // With first 11 and step 3 this plays 11, 14, 17 and so on. The first failure ends the share,
    // leaving the earlier results in place.
    for (int seed = first; seed <= options.lastSeed; seed += step) {
        OJson result;
        if (!PlaySeed(options, seed, result, error)) return false;
        results.push_back(std::move(result));
    }
    return true;
}

// Reads a whole pipe.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // A return of 0 means every write end is closed. Errors other than an interruption also
        // end the loop, so the text may be short; RunQa compares the result count for that reason.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return text;
}

}  // namespace

bool PlaySeed(const QaOptions& options, int seed, OJson& result, std::string& error) {
    PlayOptions play;
    play.game = options.game;
    play.game.openPrefs = false;
    play.dt = options.dt;
    play.maxSeconds = options.maxSeconds;
    play.scene = options.scene;
    // The seed travels through the preferences, and is captured by value so the closure does not
    // depend on this call's variables.
    play.prepare = [seed] {
        Prefs::SetInt(GameManager::LevelSeedKey, seed);
        // A level number that plays in the generated scene of any build.
        Prefs::SetInt(GameManager::CurrentLevelKey, 1000);
    };
    PlaySession session(play);
    bool loaded = false;
    if (options.scene.empty())
        loaded = session.LoadBuild(error, -1) && session.WaitForLevel(1.0);
    else
        loaded = session.Load(error);
    if (!loaded) {
        // WaitForLevel reports no text of its own, so a failed wait arrives here with an empty
        // error.
        if (error.empty()) error = "the generated scene did not come up";
        return false;
    }
    GameManager* gm = GameManager::Instance.Get();
    if (!gm || !gm->LevelGeneration) {
        error = (options.scene.empty() ? "the build's last scene" : options.scene) +
                ": its GameManager does not generate its track";
        return false;
    }
    // Copied before the run, so the figures below describe the track as loaded, whatever play does
    // to the manager.
    const GeneratedTrack track = gm->Generated;
    auto bot = MakeBot(options.bot);
    const RunReport run = session.Play(*bot);

    result = OJson::object();
    result["seed"] = seed;
    result["outcome"] = run.outcome;
    result["cause"] = run.outcome == "death" ? OJson(run.cause) : OJson(nullptr);
    result["multiplier"] = run.multiplier;
    result["seconds"] = run.seconds;
    result["gems"] = run.runGems;
    result["max_stack"] = run.maxStack;
    result["slots"] = track.slots;
    result["checkpoints"] = track.checkpointSlots.size();
    result["no_chance"] = track.noChance;
    result["length"] = Round3(track.length);
    result["generate_ms"] = Round3(track.milliseconds);
    return true;
}

OJson SummarizeQa(const std::vector<OJson>& results) {
    int wins = 0, noChance = 0;
    double gems = 0.0, generateMs = 0.0;
    std::vector<double> seconds;
    // Starting at zero makes these three causes appear in the report even when nobody died of
    // them.
    std::map<std::string, int> deaths{{"wall", 0}, {"lava", 0}, {"timeout", 0}};
    std::map<int, int> multipliers;
    for (const OJson& r : results) {
        const std::string outcome = r["outcome"];
        if (outcome == "win") {
            ++wins;
            ++multipliers[r["multiplier"].get<int>()];
        } else if (outcome == "death") {
            ++deaths[r["cause"].is_string() ? r["cause"].get<std::string>() : "wall"];
        } else {
            // Any outcome other than a win or a death counts as a timeout.
            ++deaths["timeout"];
        }
        seconds.push_back(r["seconds"].get<double>());
        gems += r["gems"].get<double>();
        noChance += r["no_chance"].get<int>();
        generateMs += r["generate_ms"].get<double>();
    }
    std::sort(seconds.begin(), seconds.end());
    // Dividing by 1 for an empty list gives rates of 0 instead of NaN.
    const double n = results.empty() ? 1.0 : static_cast<double>(results.size());
    OJson histogram = OJson::object();
    // The map is keyed by number and ordered_json keeps insertion order, so 2 is listed before 10,
    // which string sorting would reverse.
    for (auto& [m, count] : multipliers) histogram[std::to_string(m)] = count;
    OJson j;
    j["seeds"] = results.size();
    j["wins"] = wins;
    j["win_rate"] = Round3(wins / n);
    j["deaths_by_cause"] = deaths;
    j["median_seconds"] = Round3(Median(seconds));
    j["p10_seconds"] = Round3(Percentile(seconds, 10));
    j["p90_seconds"] = Round3(Percentile(seconds, 90));
    j["multipliers"] = histogram;
    j["gems_per_run"] = Round3(gems / n);
    j["no_chance"] = noChance;
    j["generate_ms"] = Round3(generateMs / n);
    return j;
}

bool RunQa(const QaOptions& options, std::vector<OJson>& results, std::string& error) {
    results.clear();
    // No more workers than seeds: 8 jobs for seeds 1 to 3 become 3. The inner max keeps the upper
    // bound at least 1 for an empty range.
    const int jobs =
        std::clamp(options.jobs, 1, std::max(1, options.lastSeed - options.firstSeed + 1));
    if (jobs == 1) return PlayShare(options, options.firstSeed, 1, results, error);

    struct Worker {
        pid_t pid;
        int fd;
    };
    std::vector<Worker> workers;
    for (int k = 0; k < jobs; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "cannot start a worker (pipe)";
            // Leaves only the start loop; workers already running are still drained and reaped
            // below.
            break;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            error = "cannot start a worker (fork)";
            break;
        }
        if (pid == 0) {
            // The worker: its share of the seeds as one result line each, or one error line.
            ::close(fds[0]);
            std::vector<OJson> mine;
            std::string failure;
            std::ostringstream text;
            if (PlayShare(options, options.firstSeed + k, jobs, mine, failure)) {
                for (const OJson& r : mine) text << r.dump() << "\n";
            } else {
                // A failed share sends only its error, dropping the seeds it did play.
                text << OJson{{"error", failure}}.dump() << "\n";
            }
            const std::string out = text.str();
            std::size_t done = 0;
            while (done < out.size()) {
                const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::close(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent's write end is closed by now; while it stayed open, ReadAll would never see
        // the end of the pipe, and later workers would inherit it.
        workers.push_back({pid, fds[0]});
    }
    for (const Worker& w : workers) {
        // Read before waiting: a worker whose output overfills the pipe blocks until it is read,
        // so waiting first could hang both sides.
        std::istringstream lines(ReadAll(w.fd));
        ::close(w.fd);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A worker exits with 0 even when a seed fails, since that travels as an error line; this
        // catches crashes and signals.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (error.empty()) error = "a worker stopped before its seeds were played";
        }
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            OJson r = OJson::parse(line, nullptr, false);
            if (r.is_discarded()) {
                if (error.empty()) error = "a worker's result line is not JSON";
            } else if (r.contains("error")) {
                if (error.empty()) error = r["error"].get<std::string>();
            } else {
                results.push_back(std::move(r));
            }
        }
    }
    if (!error.empty()) return false;
    // Shares arrive worker by worker: two jobs on seeds 1 to 4 deliver 1, 3, 2, 4.
    std::sort(results.begin(), results.end(), [](const OJson& a, const OJson& b) {
        return a["seed"].get<int>() < b["seed"].get<int>();
    });
    // Catches output cut off at a line end, which parses cleanly and leaves exit status 0.
    if (results.size() != static_cast<std::size_t>(options.lastSeed - options.firstSeed + 1)) {
        error = "a worker returned fewer results than seeds";
        return false;
    }
    return true;
}

}  // namespace sr
