#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_opblock: the "WXOD" blocks of the joint-operations fixture
(tests/scenarios/fixtures/make_joint_ops.py), before and after its join, and a block of each
operation alone.

Run from anywhere; the files go to corpus/opblock/ beside this script.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "opblock")
spec = importlib.util.spec_from_file_location(
    "make_joint_ops", os.path.join(HERE, "..", "tests", "scenarios", "fixtures", "make_joint_ops.py"))
ops = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ops)

seeds = {}
for name, _, _, _, _, _, before, after in ops.planks:
    seeds[name + "_before"] = before
    seeds[name + "_after"] = after
singles = [ops.p1_tenon, ops.p1_cut, ops.p1_lap, ops.p2_cut, ops.p2_older, ops.p2_side, ops.p2_groove, ops.p3_lap]
for k, op in enumerate(singles):
    seeds["single_%d_type%d_size%d" % (k, op.type, len(op.record))] = ops.wxod(op.id, [op])
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
