// Runs before the game's main: the saves folder is an IndexedDB-backed file
// system, read in before the store opens; written back after every committed
// change (Module.ymSyncSaves, called by the store) and when the page is hidden
// or closed. How each copy ended is told to the store at once; a folder that
// could not be read in is never written back, so what the browser holds stays.
var YM_SAVES = '/home/web_user/.local/share/yardmaster';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree(YM_SAVES);
  FS.mount(IDBFS, {}, YM_SAVES);
  addRunDependency('ym-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      Module.ymSavesUnread = true;
      Module.ymSavesFailed = true;
      console.error('saves: cannot read the browser storage: ' + err);
    }
    removeRunDependency('ym-saves');
  });
});
Module.ymSyncing = false;
Module.ymSyncAgain = false;
Module.ymSyncSaves = function () {
  if (Module.ymSavesUnread) return;
  if (Module.ymSyncing) { Module.ymSyncAgain = true; return; }
  Module.ymSyncing = true;
  FS.syncfs(false, function (err) {
    Module.ymSyncing = false;
    // The outcome of the last copy: a later one that works clears it.
    Module.ymSavesFailed = !!err;
    if (err) console.error('saves: cannot write the browser storage: ' + err);
    Module.ccall('ym_browser_storage_copied', null, ['number', 'string'], [err ? 0 : 1, err ? String(err) : '']);
    if (Module.ymSyncAgain) { Module.ymSyncAgain = false; Module.ymSyncSaves(); }
  });
};
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module.ymSyncSaves();
});
window.addEventListener('pagehide', function () { Module.ymSyncSaves(); });
