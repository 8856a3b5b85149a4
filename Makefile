.PHONY: run test bench fmt

run:
	scripts/run

test:
	scripts/test

bench:
	scripts/bench

fmt:
	scripts/fmt
