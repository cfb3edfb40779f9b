"""Loads one of the project's scripts as a module: their file names hold a
hyphen, which the import statement does not take."""
import importlib.util
import os


def load_script(name, path):
    """The script at `path`, run as the module `name`."""
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def compare_split(source):
    """scripts/compare-split.py of the source tree `source`."""
    return load_script("compare_split", os.path.join(source, "scripts", "compare-split.py"))
