// The engine's public entry: every operation other code uses is exported from here.
export {};
