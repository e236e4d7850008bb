// The script forms that set up and read the two simulated ad networks: `sim max|admob ...`,
// `sim ad close` and `expect ad ...`.
#include <fmt/format.h>

#include <map>

#include "app/script/language.h"
#include "game/services/fire_base_remote_config.h"

namespace rr::app::script {

namespace {

using platform::AdFormat;
using platform::AdTarget;

/// A FORMAT word as the script writes it; inter1..3 name the interstitial slots, which the network
/// knows only by their ad-unit ids.
struct FormatWord {
    // Kept as written, for the messages of the ad conditions.
    std::string word;
    AdFormat format = AdFormat::Interstitial;
    // Zero means that no single slot was named, which target() relies on to tell a unit from a
    // whole format.
    int slot = 0;  // 1..3 for inter1..3
    bool all = false;
};

// Turns the word into flags without asking for any unit id, since those can change while the
// script runs. For "inter2" the last character gives '2' - '0' = 2 as the slot and the format
// stays at its default, Interstitial. The last branch is left with "mrec" alone.
FormatWord formatWord(Args& a) {
    FormatWord f{.word = a.word("an ad format",
                                {"inter1", "inter2", "inter3", "rewarded", "appopen", "banner", "mrec", "all"})};
    if (f.word == "all") f.all = true;
    else if (f.word.starts_with("inter")) f.slot = f.word.back() - '0';
    else if (f.word == "rewarded") f.format = AdFormat::Rewarded;
    else if (f.word == "appopen") f.format = AdFormat::AppOpen;
    else if (f.word == "banner") f.format = AdFormat::Banner;
    else f.format = AdFormat::MRec;
    return f;
}

/// The slot's ad-unit id on the network: the value the game holds now, or its default before any
/// scene has loaded the holder.
std::string slotUnitId(platform::AdNetwork n, int slot) {
    // Slot 2 on MAX gives "maxInter2", on AdMob "admobInter2"; the key must match a name in the
    // remote config's table exactly.
    std::string key = fmt::format("{}Inter{}", n == platform::AdNetwork::Max ? "max" : "admob", slot);
    for (const auto& k : game::FireBaseRemoteConfig::keys())
        if (key == k.name) {
            // The table's entry points at a member of the holder, so this reads the value as it
            // stands at the moment of the call.
            if (auto* h = game::FireBaseRemoteConfig::instance.get()) return h->*k.field;
            return k.def;
        }
    throw LineError(fmt::format("the game has no remote key '{}'", key));
}

// Narrows from everything, to one ad unit, to a whole format. The slot has to be tested before the
// format, because a slot word also carries the format Interstitial and would otherwise cover all
// three slots. Call it when a step runs, not while parsing, so that the unit id is the current
// one.
AdTarget target(platform::AdNetwork n, const FormatWord& f) {
    if (f.all) return AdTarget::all();
    if (f.slot) return AdTarget::unit(AdFormat::Interstitial, slotUnitId(n, f.slot));
    return AdTarget::of(f.format);
}

platform::AdNetwork networkWord(Args& a) {
    return a.word("an ad network", {"max", "admob"}) == "max" ? platform::AdNetwork::Max : platform::AdNetwork::AdMob;
}

// Looks the network up in the session of the running script; parsed steps keep just the enum and
// call this each time they run.
platform::SimulatedAdNetwork& network(Context& ctx, platform::AdNetwork n) {
    if (n == platform::AdNetwork::Max) return ctx.session.max();
    return ctx.session.admob();
}

/// `sim max revenue FORMAT DOLLARS`, `sim admob revenue FORMAT MICROS`: what the network's next
/// impressions of the format pay.
Step parseRevenue(Args& a, platform::AdNetwork n) {
    // Revenue is set per format, so the word here is plain "inter" with no slot. The keys must
    // stay the same as the word list below, or at() throws on a word that the parser accepted.
    static const std::map<std::string, AdFormat> formats{{"inter", AdFormat::Interstitial},
                                                         {"rewarded", AdFormat::Rewarded},
                                                         {"appopen", AdFormat::AppOpen},
                                                         {"banner", AdFormat::Banner},
                                                         {"mrec", AdFormat::MRec}};
    const AdFormat f = formats.at(a.word("an ad format", {"inter", "rewarded", "appopen", "banner", "mrec"}));
    if (n == platform::AdNetwork::Max) {
        // The step keeps the token and turns it into a number when it runs, so the limits are
        // given twice: once for parsing, once for running. Both pairs have to be changed together.
        Token dollars = a.number("a revenue in dollars", -1, 1000);
        a.end();
        return [=](Context& ctx) { ctx.session.max().setRevenue(f, ctx.number(dollars, "dollars", -1, 1000)); };
    }
    // AdMob counts in whole micro-dollars; the upper limit of 1,000,000,000 equals 1,000 dollars,
    // the same ceiling as for MAX.
    Token micros = a.integer("a revenue in micro-dollars", 0, 1000000000);
    a.end();
    return [=](Context& ctx) {
        ctx.session.admob().setRevenueMicros(f, ctx.integer(micros, "micro-dollars", 0, 1000000000));
    };
}

// Reads the words left to right and returns a step that does the work later. The forms built here
// call end() before returning, so surplus words are caught while parsing.
Step parseSim(Args& a, const Language&) {
    // Service forms share the `sim` command and are tried first; when this gives nothing, the
    // words are read as an ad form.
    if (auto service = parseServiceSim(a)) return *service;
    if (a.accept("ad")) {
        a.word("the ad action", {"close"});
        a.end();
        return [](Context& ctx) {
            // With nothing to close the script line fails instead of passing silently.
            if (!ctx.session.adScreen().close()) throw LineError("no full-screen ad is up to close");
        };
    }
    auto n = networkWord(a);
    std::string what = a.word("the setting", {"init-delay", "fill", "latency", "silent", "display-fail", "reward",
                                              "reward-delay", "revenue"});
    // Revenue and the reward and init-delay settings are taken out before formatWord() runs,
    // because they have no format word or, for revenue, a list of their own.
    if (what == "revenue") return parseRevenue(a, n);
    if (what == "reward") {
        std::string when = a.word("the reward's moment", {"before-close", "after-close", "never"});
        a.end();
        auto timing = when == "before-close"  ? platform::RewardTiming::BeforeClose
                      : when == "after-close" ? platform::RewardTiming::AfterClose
                                              : platform::RewardTiming::Never;
        return [=](Context& ctx) { network(ctx, n).setRewardTiming(timing); };
    }
    if (what == "reward-delay") {
        // Refused while parsing, so a script with this form for max fails before the step could
        // run.
        if (n != platform::AdNetwork::AdMob) throw LineError("reward-delay is a setting of admob only");
        Token seconds = a.number("seconds", 0, 3600);
        a.end();
        return [=](Context& ctx) {
            ctx.session.admob().setRewardDelay(ctx.number(seconds, "seconds", 0, 3600));
        };
    }
    if (what == "init-delay") {
        std::optional<Token> seconds;
        // "never" leaves the token empty, and the step then passes nullopt as the delay in place
        // of a number.
        if (!a.accept("never")) seconds = a.number("seconds or never", 0, 3600);
        a.end();
        return [=](Context& ctx) {
            network(ctx, n).setInitDelay(seconds ? std::optional(ctx.number(*seconds, "seconds", 0, 3600)) : std::nullopt);
        };
    }
    // The settings still left, fill, latency, silent and display-fail, all name a format next.
    FormatWord f = formatWord(a);
    if (what == "fill") {
        bool on = a.word("the fill switch", {"on", "off"}) == "on";
        a.end();
        return [=](Context& ctx) {
            // The target is worked out inside the step: inter1..3 depend on the ad-unit id that
            // the game holds when the step runs.
            network(ctx, n).setAnswer(target(n, f), on ? platform::AdAnswer::Fill : platform::AdAnswer::NoFill);
        };
    }
    if (what == "latency") {
        Token seconds = a.number("seconds", 0, 3600);
        a.end();
        return [=](Context& ctx) {
            network(ctx, n).setLatency(target(n, f), ctx.number(seconds, "seconds", 0, 3600));
        };
    }
    if (what == "silent") {
        a.end();
        return [=](Context& ctx) { network(ctx, n).setAnswer(target(n, f), platform::AdAnswer::Silent); };
    }
    // Just display-fail is left here. A bare `display-fail FORMAT` means on; the empty test comes
    // first so that the switch word is asked for only when there is one.
    bool on = a.empty() || a.word("the display-fail switch", {"on", "off"}) == "on";
    a.end();
    return [=](Context& ctx) { network(ctx, n).setDisplayFail(target(n, f), on); };
}

// Gives the actual side of an outcome, with "none" when no full-screen ad is up.
std::string describe(const std::optional<platform::ShownAd>& s) {
    if (!s) return "none";
    return fmt::format("{} on {} ({})", s->label, platform::networkName(s->network), s->adUnitId);
}

// Builds a test that looks at the ad screen or the network each time it is evaluated. "none" takes
// no more words, while the other two tests read a format and then a network.
Condition parseAdCondition(Args& a) {
    std::string what = a.word("the ad test", {"showing", "none", "loads"});
    if (what == "none") {
        a.end();
        return [](Context& ctx) {
            const auto& s = ctx.session.adScreen().showing();
            return Outcome{!s, "no full-screen ad", describe(s)};
        };
    }
    FormatWord f = formatWord(a);
    auto n = networkWord(a);
    // Banners and MRECs are looked up in the screen's banner list, apart from the single
    // full-screen ad. The word "all" does not come here, so `showing all` tests the full-screen
    // ad.
    if (what == "showing" && !f.all && !f.slot && (f.format == AdFormat::Banner || f.format == AdFormat::MRec)) {
        a.end();
        return [=](Context& ctx) {
            std::string up;
            bool held = false;
            // The loop goes on after a match so that the outcome can list everything on screen,
            // whichever network it belongs to.
            for (const platform::ShownBanner& b : ctx.session.adScreen().banners()) {
                held = held || (b.network == n && b.format == f.format);
                up += (up.empty() ? "" : ", ") + fmt::format("{} ({})", b.label, b.adUnitId);
            }
            return Outcome{held, fmt::format("a {} of {} on the screen", f.word, platform::networkName(n)),
                           up.empty() ? "no banner" : up};
        };
    }
    if (what == "showing") {
        a.end();
        return [=](Context& ctx) {
            const auto& s = ctx.session.adScreen().showing();
            AdTarget t = target(n, f);
            // The null test must come first, as the rest reads the ad. The network always has to
            // match; the format and the unit id count only when the target sets them, so
            // "rewarded" accepts any rewarded unit but "inter2" wants its own id.
            bool held = s && s->network == n && (!t.format || s->format == *t.format) &&
                        (t.adUnitId.empty() || s->adUnitId == t.adUnitId);
            return Outcome{held, fmt::format("a {} ad of {} showing", f.word, platform::networkName(n)), describe(s)};
        };
    }
    CompareOp op = a.op();
    Token count = a.integer("a number of loads", 0, 1000000000);
    a.end();
    return [=](Context& ctx) {
        // The comparison fills in the outcome, then its expected text is replaced so that a
        // failure names the format as the script wrote it.
        Outcome o = compareValue(Value(network(ctx, n).loadRequests(target(n, f))), op, ctx.text(count));
        o.expected = fmt::format("{} loads {} {}", f.word, compareOpText(op), ctx.text(count));
        return o;
    };
}

}  // namespace

// Makes these forms known to the language; parseSim also carries the service forms, as both live
// under the one word `sim`.
void addAdForms(Language& lang) {
    lang.addCommand("sim", parseSim);
    lang.addCondition("ad", parseAdCondition);
}

}  // namespace rr::app::script
