.PHONY: run test bench demo fmt

run:
	scripts/run

test:
	scripts/test

bench:
	scripts/bench

demo:
	scripts/demo

fmt:
	scripts/fmt
