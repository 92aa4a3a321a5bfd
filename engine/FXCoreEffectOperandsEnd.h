// Ends the operand macros of the effect rows (FXCORE_EFFECT_OPERANDS in
// FXCoreEffects.h: A, B, RA, M, MW, K, SEL, OFF, ACC, ACC64, R15, DELAY,
// CORE), which a caller defines over its own state before it expands
// FXCORE_EFFECTS or FXCORE_JUMPS. Included right after the expansion, once
// per expansion, so it has no include guard.
#undef CORE
#undef DELAY
#undef R15
#undef ACC64
#undef ACC
#undef OFF
#undef SEL
#undef K
#undef MW
#undef M
#undef RA
#undef B
#undef A
