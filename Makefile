.PHONY: run test bench demo fmt deb windows-installer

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

deb:
	scripts/deb

windows-installer:
	scripts/windows-installer
