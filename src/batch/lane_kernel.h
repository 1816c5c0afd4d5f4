// The vector kernel, written once over an instruction set's operations V and
// included by each file that builds it for one instruction set (inside that
// set's target region, so that V's operations are inlined into the loop).
// Not a header for anyone else.
//
// V provides, for kLanes lanes of 64 bits: Vec and Mask (a set of lanes)
// types, Load/Store (aligned arrays of kLanes), Splat, Add, Xor, Shl<n>,
// Shr<n>, Rotl<n>, Lt(a, b) (lanes where a < b, for values below 2^63),
// LtIn(a, b, within) (those of them in `within`), Inc(v, m) (v + 1 in the
// lanes of m), Select(m, a, b) (a in m, b elsewhere), Where(m, v) (v in m, 0
// elsewhere), ZeroIn(v, m), Or (of vectors and of masks), And, AndNot(a, b)
// (a and not b), Bits(m) (lane i at bit i) and FromBits.
//
// Each lane follows the scalar kernel's SimulateStay draw by draw. A draw is
// a spin value unless the lane's previous draw asked for a lottery (REG,
// replay, cherry, miss) or the add-on (a miss whose lottery was won), so every
// lane draws one number per step, and a lane whose stay ends starts its next
// stay with the next draw of the same stream, as the scalar loop does. The
// role counts are kept as counts of spins below each band's upper bound; a
// lane whose draw is no spin value gets a value above every bound, so that it
// counts nothing. Its spins are its draws less its lotteries (one per spin of
// REG, replay, cherry or a miss) and its add-ons (one per win). What changes
// rarely (a Zelv win's units, a stay's end, a block's end) is done lane by
// lane outside the vector registers.

template <class V>
void RunLanes(BlockFeeder& feeder) {
    constexpr unsigned L = V::kLanes;
    using Vec = typename V::Vec;
    using Mask = typename V::Mask;
    using U64 = std::uint64_t;

    // A lane's block and what the vector registers hold of it, as arrays.
    alignas(64) U64 state[4][L];      // the streams
    alignas(64) U64 upper[5][L];      // S1..S5; 0 in an idle lane, whose spins never count
    alignas(64) U64 threshold[4][L];  // REG, replay, cherry, Zelv
    BlockWork work[L];
    U64 left[L] = {};  // stays still to finish in the lane's block
    const std::uint8_t* addOn[L] = {};
    bool untilFall[L] = {};
    std::uint32_t wins[L] = {}, units[L] = {};
    U64 streakSum[L] = {};
    U64 draw = 0;       // draws so far of every lane
    U64 firstDraw[L];   // the draw that begins the lane's stay
    unsigned live = 0;  // lanes with a block

    auto take = [&](unsigned l) {
        if (feeder.Take(work[l])) {
            const Bands& b = *work[l].bands;
            const auto& s = work[l].stream.State();
            for (unsigned w = 0; w < 4; ++w) state[w][l] = s[w];
            for (unsigned i = 0; i < 5; ++i) upper[i][l] = b.upper[i];
            for (unsigned i = 0; i < 4; ++i) threshold[i][l] = static_cast<U64>(b.threshold[i + 1]);
            addOn[l] = kAddOnLookup[static_cast<std::size_t>(b.addOnColumn)].data() + 1;
            untilFall[l] = b.rule == Rule::UntilFall;
            left[l] = work[l].stays;
            live |= 1u << l;
        } else {
            // Idle: every draw a 15-coin spin of a stream that is never read.
            for (unsigned w = 0; w < 4; ++w) state[w][l] = w + 1;
            for (unsigned i = 0; i < 5; ++i) upper[i][l] = 0;
            live &= ~(1u << l);
        }
    };
    for (unsigned l = 0; l < L; ++l) {
        firstDraw[l] = 1;
        take(l);
    }

    Vec s0 = V::Load(state[0]), s1 = V::Load(state[1]), s2 = V::Load(state[2]),
        s3 = V::Load(state[3]);
    Vec up1 = V::Load(upper[0]), up2 = V::Load(upper[1]), up3 = V::Load(upper[2]),
        up4 = V::Load(upper[3]), up5 = V::Load(upper[4]);
    Vec tReg = V::Load(threshold[0]), tReplay = V::Load(threshold[1]),
        tCherry = V::Load(threshold[2]), tZelv = V::Load(threshold[3]);
    // Per lane and stay: spins below S1..S5 (BIG; BIG or REG; ...).
    Vec below1 = V::Splat(0), below2 = below1, below3 = below1, below4 = below1, below5 = below1;
    Vec lotteryThreshold = below1;  // of the lottery the next draw decides
    Mask lottery = V::FromBits(0), missLottery = lottery, addOnNext = lottery;
    const Vec noSpin = V::Splat(std::uint64_t{1} << 16);  // above every band's bound
    alignas(64) U64 drawn[L];

    while (live != 0) {
        ++draw;
        // xoshiro256++, lane by lane.
        const Vec x = V::Add(V::template Rotl<23>(V::Add(s0, s3)), s0);
        const Vec t = V::template Shl<17>(s1);
        s2 = V::Xor(s2, s0);
        s3 = V::Xor(s3, s1);
        s1 = V::Xor(s1, s2);
        s0 = V::Xor(s0, s3);
        s2 = V::Xor(s2, t);
        s3 = V::template Rotl<45>(s3);

        // Lanes whose draw is a spin value: count its band.
        const Vec r0 = V::Or(V::template Shr<48>(x), V::Where(V::Or(lottery, addOnNext), noSpin));
        const Mask k1 = V::Lt(r0, up1), k2 = V::Lt(r0, up2), k3 = V::Lt(r0, up3),
                   k4 = V::Lt(r0, up4), k5 = V::Lt(r0, up5);
        below1 = V::Inc(below1, k1);
        below2 = V::Inc(below2, k2);
        below3 = V::Inc(below3, k3);
        below4 = V::Inc(below4, k4);
        below5 = V::Inc(below5, k5);

        // Lanes whose draw is a lottery: a won lottery of REG, replay or
        // cherry is the fall; a won lottery of a miss is a Zelv win.
        const Mask won = V::LtIn(V::template Shr<56>(x), lotteryThreshold, lottery);
        unsigned ended = V::Bits(V::AndNot(won, missLottery));
        const Mask zelv = V::And(won, missLottery);

        // Lanes whose draw is the add-on of a Zelv win.
        if (const unsigned adding = V::Bits(addOnNext); adding != 0) {
            V::Store(drawn, x);
            for (unsigned l = 0; l < L; ++l) {
                if (!(adding >> l & 1u)) continue;
                ++wins[l];
                units[l] += addOn[l][drawn[l] >> 54];
                streakSum[l] += units[l];  // the whole streak so far, as the window adds it
                if (!untilFall[l]) ended |= 1u << l;
            }
        }

        // What the next draw of each lane is.
        lotteryThreshold =
            V::Select(k2, tReg, V::Select(k3, tReplay, V::Select(k4, tCherry, tZelv)));
        lottery = V::AndNot(k5, k1);
        missLottery = V::AndNot(k5, k4);
        addOnNext = zelv;

        if (ended == 0) continue;
        // Stays that ended: into their block's tally, and the lanes' counts
        // back to zero; a lane whose block is done takes the next block.
        alignas(64) U64 n[6][L];
        V::Store(n[1], below1);
        V::Store(n[2], below2);
        V::Store(n[3], below3);
        V::Store(n[4], below4);
        V::Store(n[5], below5);
        bool newBlock = false;
        for (unsigned l = 0; l < L; ++l) {
            if (!(ended >> l & 1u)) continue;
            n[0][l] = draw + 1 - firstDraw[l] - (n[5][l] - n[1][l]) - wins[l];  // spins
            firstDraw[l] = draw + 1;
            StayOutcome o;
            o.spins = static_cast<std::uint32_t>(n[0][l]);
            o.roles = {static_cast<std::uint32_t>(n[1][l]),
                       static_cast<std::uint32_t>(n[2][l] - n[1][l]),
                       static_cast<std::uint32_t>(n[3][l] - n[2][l]),
                       static_cast<std::uint32_t>(n[4][l] - n[3][l]),
                       static_cast<std::uint32_t>(n[5][l] - n[4][l]),
                       static_cast<std::uint32_t>(n[0][l] - n[5][l])};
            o.wins = wins[l];
            o.units = units[l];
            o.streakSum = streakSum[l];
            wins[l] = units[l] = 0;
            streakSum[l] = 0;
            work[l].tally->Add(o);
            if (--left[l] == 0) {
                feeder.Finish(work[l]);
                newBlock = true;
            }
        }
        const Mask reset = V::FromBits(ended);
        below1 = V::ZeroIn(below1, reset);
        below2 = V::ZeroIn(below2, reset);
        below3 = V::ZeroIn(below3, reset);
        below4 = V::ZeroIn(below4, reset);
        below5 = V::ZeroIn(below5, reset);
        if (!newBlock) continue;
        V::Store(state[0], s0);
        V::Store(state[1], s1);
        V::Store(state[2], s2);
        V::Store(state[3], s3);
        for (unsigned l = 0; l < L; ++l)
            if (ended >> l & 1u && left[l] == 0) take(l);
        s0 = V::Load(state[0]);
        s1 = V::Load(state[1]);
        s2 = V::Load(state[2]);
        s3 = V::Load(state[3]);
        up1 = V::Load(upper[0]);
        up2 = V::Load(upper[1]);
        up3 = V::Load(upper[2]);
        up4 = V::Load(upper[3]);
        up5 = V::Load(upper[4]);
        tReg = V::Load(threshold[0]);
        tReplay = V::Load(threshold[1]);
        tCherry = V::Load(threshold[2]);
        tZelv = V::Load(threshold[3]);
    }
}
